// A writer owned by a test: ended through CaptureFileWriter::End, with the
// test's own buffers left to the test.
#pragma once

#include "capture/file_writer.h"

#include <memory>

namespace capture_test {

struct writer_end {
    void operator()(CaptureFileWriter* writer) const
    {
        PageBuffer* none = nullptr;
        CaptureFileWriter::End(writer, none, none);
    }
};
using writer_ptr = std::unique_ptr<CaptureFileWriter, writer_end>;

inline writer_ptr make_writer()
{
    return writer_ptr(new CaptureFileWriter);
}

} // namespace capture_test
