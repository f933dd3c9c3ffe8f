/*
 * Test file helpers: a folder under a random name that is deleted with its contents on
 * destruction, whole-file binary reads and writes, byte generators that repeat for the same seed,
 * a UTF-16LE encoder and a sorted listing of a folder tree. Creating the folder, writing and
 * reading throw instead of returning failure.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "fs/file_ops.h"

namespace wl::test {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& base) {
    // A new folder of a name made up at random, that only its owner may enter, as mkdtemp makes.
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // With error_code, create_directory returns false both when the name is taken and on any other
    // failure, so a missing base makes all 100 attempts fail before the throw.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "wayload-test-";
        for (int i = 0; i < 6; ++i) {
            name += kLetters[random() % kLetters.size()];
        }
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            path_ = base / name;
            // A failure to narrow the permissions is ignored; the folder is used anyway.
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            return;
        }
    }
    throw std::runtime_error("no new folder could be made in " + base.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // All permission bits are added back to the top folder first, since a test may have taken them
    // away; folders inside keep whatever a test left.
    std::filesystem::permissions(path_, std::filesystem::perms::all,
                                 std::filesystem::perm_options::add, ignored);
    // The program's own deletion: on Windows it also takes paths beyond 260 characters, which
    // some tests make.
    DeleteTree(path_);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The state is checked after the write, so a file that could not be opened and a short write
    // both throw.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // An empty file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string CompressibleBytes(size_t size, uint32_t seed) {
    static constexpr std::string_view kWords[] = {"route ", "point ",   "vibration ", "12.5 ",
                                                  "mm/s ",  "bearing ", "\r\n",       "0.031 "};
    std::mt19937 random(seed);
    std::string bytes;
    // The 16 spare bytes cover the last word running past size, the longest being 10 bytes; resize
    // then cuts back to exactly size, and size 0 gives an empty string.
    bytes.reserve(size + 16);
    while (bytes.size() < size) {
        bytes.append(kWords[random() % std::size(kWords)]);
    }
    bytes.resize(size);
    return bytes;
}

std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first: u'A' (0x0041) becomes the two bytes 0x41, 0x00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        // Only the low 8 bits of each 32-bit draw are kept.
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::vector<std::pair<std::string, std::string>> TreeSnapshot(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::string>> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // With '/' on every platform, so that the tests compare one text.
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory()) {
            tree.emplace_back(relative, "<dir>");
        } else {
            tree.emplace_back(relative, ReadFile(entry.path()));
        }
    }
    // Pairs sort by path first, so the result does not depend on the order in which the directory
    // iterator visits entries.
    std::sort(tree.begin(), tree.end());
    return tree;
}

}  // namespace wl::test
