// Dialog template 101 as vaDiru.dll holds it: every control with the id,
// class, text and rectangle the information window describes.
#include "infowin/info_template.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace infowin;

// ---- template 101 as the resource holds it ----------------------------------------

struct reader {
    const uint8_t* p;
    uint16_t word() { uint16_t v; memcpy(&v, p, 2); p += 2; return v; }
    uint32_t dword() { uint32_t v; memcpy(&v, p, 4); p += 4; return v; }
    int16_t signed_word() { return int16_t(word()); }
    // A string, or 0xFFFF and an ordinal (returned as "#n").
    std::string text()
    {
        if (uint16_t first = word(); first == 0xFFFF)
            return "#" + std::to_string(word());
        else if (first == 0)
            return {};
        else {
            std::string s(1, char(first));
            for (uint16_t c = word(); c != 0; c = word())
                s.push_back(char(c));
            return s;
        }
    }
    void align(const uint8_t* base) { p = base + ((p - base + 3) & ~3); }
};

// The class a control kind becomes in the resource, and the style bits it must have.
std::pair<std::string, uint32_t> resource_class(plat::control_kind kind)
{
    switch (kind) {
    case plat::control_kind::default_button: return {"#128", BS_DEFPUSHBUTTON};
    case plat::control_kind::text: return {"#130", SS_LEFT};
    case plat::control_kind::text_centred: return {"#130", SS_CENTER};
    case plat::control_kind::progress: return {"msctls_progress32", WS_BORDER};
    case plat::control_kind::trackbar: return {"msctls_trackbar32", 0x0008 | 0x0010 | WS_TABSTOP};
    }
    return {};
}

TEST(Win32Window, TheDllHoldsDialogTemplate101AsTheLibraryDescribesIt)
{
    HMODULE dll = LoadLibraryA("vaDiru.dll");
    ASSERT_NE(dll, nullptr);
    HRSRC found = FindResourceA(dll, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5));  // RT_DIALOG
    ASSERT_NE(found, nullptr);
    const auto* base = static_cast<const uint8_t*>(LockResource(LoadResource(dll, found)));
    reader in{base};
    const plat::dialog_template& t = info_template();
    const uint32_t style = in.dword();
    EXPECT_EQ(style & (DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              uint32_t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    in.dword();  // extended style
    const uint16_t count = in.word();
    ASSERT_EQ(count, t.count);
    in.word();
    in.word();
    EXPECT_EQ(in.signed_word(), t.cx);
    EXPECT_EQ(in.signed_word(), t.cy);
    EXPECT_EQ(in.text(), "") << "no menu";
    EXPECT_EQ(in.text(), "") << "the dialog class";
    EXPECT_EQ(in.text(), t.caption);
    EXPECT_EQ(in.word(), t.point_size);
    EXPECT_EQ(in.text(), t.font);
    for (size_t i = 0; i < count; ++i) {
        in.align(base);
        const plat::dialog_control& c = t.controls[i];
        const uint32_t control_style = in.dword();
        in.dword();
        EXPECT_EQ(in.signed_word(), c.x) << c.id;
        EXPECT_EQ(in.signed_word(), c.y) << c.id;
        EXPECT_EQ(in.signed_word(), c.cx) << c.id;
        EXPECT_EQ(in.signed_word(), c.cy) << c.id;
        EXPECT_EQ(in.word(), c.id) << "template order";
        const auto [class_name, bits] = resource_class(c.kind);
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, in.text().c_str(), -1, class_name.c_str(), -1),
                  CSTR_EQUAL)
            << c.id;
        if (c.kind == plat::control_kind::text || c.kind == plat::control_kind::text_centred)
            EXPECT_EQ(control_style & 0x1F, bits) << c.id;
        else
            EXPECT_EQ(control_style & bits, bits) << c.id;
        EXPECT_EQ(in.text(), c.text) << c.id;
        in.p += in.word();  // creation data
    }
    FreeLibrary(dll);
}

} // namespace
