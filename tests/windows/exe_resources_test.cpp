// Windows only: what alignment_view.exe carries besides its code, read from the built file with the
// system's own functions, as Explorer and the loader read it: version information, the icon its
// windows take, and the manifest (per-monitor DPI awareness, long paths, the supported Windows).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::wstring program = std::filesystem::path(ALIGNMENT_VIEW_FILE).make_preferred().wstring();

std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The string value `name` of the version information's U.S. English, Unicode block; "" if absent.
std::wstring version_string(const std::vector<char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1); // without the terminating 0
}

TEST(ExeResources, VersionInformationNamesTheProductAndItsVersion) {
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "no version information, error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    EXPECT_EQ(version_string(info, L"ProductName"), L"Alignment view");
    EXPECT_EQ(version_string(info, L"ProductVersion"), widen(ALIGNMENT_VERSION));
    EXPECT_EQ(version_string(info, L"FileVersion"), widen(ALIGNMENT_VERSION));
    EXPECT_EQ(version_string(info, L"OriginalFilename"), L"alignment_view.exe");
    EXPECT_FALSE(version_string(info, L"FileDescription").empty());

    // The numeric version, which Explorer's Details tab shows: major.minor.patch.tweak.
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixed, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(numbers->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(numbers->dwFileType, static_cast<DWORD>(VFT_APP));
    const std::wstring numeric = std::to_wstring(HIWORD(numbers->dwProductVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(numbers->dwProductVersionMS));
    EXPECT_EQ(numeric, widen(ALIGNMENT_VERSION).substr(0, numeric.size()));
    EXPECT_EQ(numbers->dwFileVersionMS, numbers->dwProductVersionMS);
}

class ExeAsData : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(program.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override {
        if (module)
            FreeLibrary(module);
    }
    std::string resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    }
    HMODULE module = nullptr;
};

// Qt gives the program's windows the icon named IDI_ICON1; Explorer shows the first one.
TEST_F(ExeAsData, HasTheIconItsWindowsTake) {
    EXPECT_NE(FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14)), nullptr); // RT_GROUP_ICON
    HICON icon = static_cast<HICON>(LoadImageW(module, L"IDI_ICON1", IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr) << "error " << GetLastError();
    if (icon)
        DestroyIcon(icon);
}

// The manifest a process is created with (resource 1 of type RT_MANIFEST), exactly once.
TEST_F(ExeAsData, ManifestDeclaresDpiAwarenessLongPathsAndSupportedWindows) {
    const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    for (const char* declaration : {
             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, "
             "PerMonitor</dpiAwareness>",
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
             "<longPathAware "
             "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", // Windows 10 and 11
             "<requestedExecutionLevel level=\"asInvoker\"",
         }) {
        EXPECT_NE(manifest.find(declaration), std::string::npos) << declaration;
    }
    EXPECT_NE(manifest.find("version=\"" ALIGNMENT_VERSION), std::string::npos) << manifest;
    // No second manifest under another number, which the loader would ignore.
    EXPECT_EQ(resource(MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24)), "");
}

} // namespace
