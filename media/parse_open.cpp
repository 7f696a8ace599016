#include "media/parse_open.h"

#include "media/file_report.h"
#include "vadiru.h"

uint32_t OpenForParse(MediaFile& file, const char* path, uint32_t loc)
{
    switch (FileOpen(file, FILE_MODE_BUFFERED, path)) {
    case 0:
        return 0;
    case FILE_OPEN_NO_MEMORY:
        return ReportRefusal(loc, VADIRU_ERR_NO_MEMORY);
    default:
        return ReportOpenFailure(loc, file);
    }
}
