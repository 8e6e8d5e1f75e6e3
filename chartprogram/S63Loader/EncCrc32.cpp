/*
 * Advances a CRC-32 register over memory or a whole file and prints it as text. ComputeFileCrc32
 * presets the register and feeds the file through Crc32UpdateBuffer block by block. What it hands
 * back is still uncomplemented, so it has to pass through FormatCrc32 before it is compared with a
 * stored value.
 */
#include "chartprogram/S63Loader/EncCrc32.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/common/Crc32.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace orveld {

int Crc32UpdateBuffer(std::uint32_t& crc, const std::uint8_t* data, std::size_t start, std::size_t count) {
    if (data == nullptr) return s63::kInvalidArgument;
    crc = crc32Over(data + start, count, crc);
    return 0;
}

int ComputeFileCrc32(std::uint32_t& crc, const std::string& fileName) {
    try {
        std::error_code ec;
        if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return s63::kInvalidArgument;
        // From here on a failure leaves the caller's register preset or partly advanced, so crc
        // counts only when 0 is returned.
        crc = 0xFFFFFFFFU;
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
        if (!file) return s63::kUnspecified;
        if (std::fseek(file.get(), 0, SEEK_END) != 0) return s63::kUnspecified;
        const long size = std::ftell(file.get());
        if (size <= 0) return s63::kUnspecified;
        if (std::fseek(file.get(), 0, SEEK_SET) != 0) return s63::kUnspecified;
        // 512-byte blocks on the stack; stdio reads ahead in larger pieces.
        std::uint8_t block[512];
        for (;;) {
            const std::size_t n = std::fread(block, 1, sizeof block, file.get());
            if (n > 0 && Crc32UpdateBuffer(crc, block, n) != 0) break;
            // A short block means the end of the file or a read error; ferror below tells them
            // apart.
            if (n < sizeof block) break;
        }
        if (std::ferror(file.get())) return s63::kUnspecified;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

std::string FormatCrc32(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(~crc));
    return text;
}

}  // namespace orveld
