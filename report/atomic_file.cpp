#include "atomic_file.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool write_file_atomically(const fs::path& path, std::string_view bytes) {
    fs::path partial = path;
    partial += ".partial";
    std::error_code ignored;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}
