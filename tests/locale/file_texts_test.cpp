// The texts of files, route files and the system's reasons: their English defaults, which other
// programs read and never change, and how a language file fills them.

#include "common/file_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "common/format.h"
#include "common/utf16.h"
#include "locale/file_text_section.h"
#include "locale/language.h"
#include "platform/file_error.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// Folder of the shipped language files, taken from a preprocessor macro the test needs to be
// defined.
const std::filesystem::path kLanguages = WAYLOAD_LANGUAGE_SOURCE_FOLDER;

// The system's code for a portable error condition, on whichever platform the test runs.
int CodeOf(std::errc condition) {
    return SystemErrorOf(std::make_error_code(condition));
}

// Codes 0 to 14 each have a fixed English text after the number and " : "; any other code,
// negative ones included, gives "unknown err" after its number.
TEST(FileTextsTest, CauseTextsKeepTheirEnglishDefaultsByteForByte) {
    const char* const expected[] = {
        "0 : No error occurred.",
        "1 : An unspecified error occurred.",
        "2 : The file couldn't be located.",
        "3 : All or part of the path is invalid.",
        "4 : The permitted number of open files was exceeded.",
        "5 : The file couldn't be accessed.",
        "6 : There was an attempt to use an invalid file handle.",
        "7 : The current working directory can't be removed.",
        "8 : There are no more directory entries.",
        "9 : There was an error trying to set the file pointer.",
        "10 : There was a hardware error.",
        "11 : SHARE.EXE wasn't loaded, or a shared region was locked.",
        "12 : There was an attempt to lock a region that was already locked.",
        "13 : The disk is full.",
        "14 : The end of file was reached.",
    };
    // The code indexes the array, so entry i must be the text for code i.
    for (int code = 0; code < static_cast<int>(std::size(expected)); ++code) {
        EXPECT_EQ(Utf16ToUtf8(FileErrorCauseText(code)), expected[code]) << code;
    }
    EXPECT_EQ(FileErrorCauseText(15), u"15 : unknown err");
    EXPECT_EQ(FileErrorCauseText(-1), u"-1 : unknown err");
}

// The section is named "Files" and lists the table's keys in the same order; Find on each key
// returns that binding's member, and every member still holds its default text.
TEST(FileTextsTest, EveryKeyIsBoundOnceToItsOwnMember) {
    const FileTextSection section;
    EXPECT_EQ(section.sectionName(), u"Files");
    const auto& bindings = section.texts().bindings();
    ASSERT_EQ(section.bindings().size(), bindings.size());
    for (size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(section.bindings()[i].key, bindings[i].key) << i;
        EXPECT_EQ(section.Find(bindings[i].key), bindings[i].member) << i;
        EXPECT_EQ(*bindings[i].member, bindings[i].defaultText) << i;
    }
}

// Each language loaded in turn, then the built-in texts again; the table's texts are the
// program's one set, so each case leaves them as it found them.
class LoadedFileTextsTest : public testing::Test {
  protected:
    // Loading a language file that does not exist brings back the built-in texts; this runs before
    // the temporary folder member is destroyed.
    ~LoadedFileTextsTest() override { LoadLanguage(folder / "none.lng"); }
    test::TempFolder folder;
};

// In each case deu.lng, which LoadLanguage reports as "de", gives the German text, and both
// eng.lng and the missing file give the English one.
TEST_F(LoadedFileTextsTest, ReasonsAndFormatsFollowTheLanguageLoaded) {
    struct Case {
        const char* text;
        std::u16string (*make)();
        std::u16string english;
        std::u16string german;
    };
    // The captureless lambdas convert to the function pointer `make`; the last case shows that a
    // trailing blank in a format survives loading.
    const Case cases[] = {
        {"disk full", [] { return FileErrorCauseText(13); }, u"13 : The disk is full.",
         u"13 : Der Datentr\u00e4ger ist voll."},
        {"unknown cause", [] { return FileErrorCauseText(42); }, u"42 : unknown err",
         u"42 : unbekannter Fehler"},
        {"no space", [] { return SystemErrorWords(CodeOf(std::errc::no_space_on_device)); },
         u"No space left on device", u"Auf dem Ger\u00e4t ist kein Speicherplatz mehr frei"},
        {"permission denied", [] { return SystemErrorWords(CodeOf(std::errc::permission_denied)); },
         u"Permission denied", u"Keine Berechtigung"},
        {"read-only", [] { return SystemErrorWords(CodeOf(std::errc::read_only_file_system)); },
         u"Read-only file system", u"Das Dateisystem ist schreibgesch\u00fctzt"},
        {"reason of a missing file",
         [] { return FileErrorReason(CodeOf(std::errc::no_such_file_or_directory)); },
         u"2 : The file couldn't be located. (No such file or directory)",
         u"2 : Die Datei wurde nicht gefunden. (Die Datei oder der Ordner existiert nicht)"},
        {"route file format", [] { return FileTextTable().NotContainerShort; },
         u"Not a container file: shorter than its 8-byte trailer",
         u"Keine Containerdatei: k\u00fcrzer als ihr 8 Byte langer Abschluss"},
        {"trailing blank kept", [] { return FileTextTable().ErrAllocatingMemFmt; },
         u"Err allocating mem '%s' %d ", u"Fehler beim Reservieren von Speicher '%s' %d "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLanguage(kLanguages / "deu.lng"), u"de");
        EXPECT_EQ(c.make(), c.german) << c.text;
        LoadLanguage(kLanguages / "eng.lng");
        EXPECT_EQ(c.make(), c.english) << c.text;
        LoadLanguage(folder / "none.lng");
        EXPECT_EQ(c.make(), c.english) << c.text;
    }
}

// Each common condition maps to its own English words, and each is read from its own key in the
// language file.
TEST_F(LoadedFileTextsTest, SystemWordsOfTheCommonCodesAreTheProgramsOwn) {
    struct Case {
        std::errc condition;
        std::u16string english;
    };
    const Case cases[] = {
        {std::errc::permission_denied, u"Permission denied"},
        {std::errc::read_only_file_system, u"Read-only file system"},
        {std::errc::no_space_on_device, u"No space left on device"},
        {std::errc::io_error, u"Input/output error"},
        {std::errc::no_such_file_or_directory, u"No such file or directory"},
        {std::errc::file_exists, u"File exists"},
        {std::errc::not_a_directory, u"Not a directory"},
        {std::errc::directory_not_empty, u"Directory not empty"},
        {std::errc::filename_too_long, u"File name too long"},
        {std::errc::too_many_files_open, u"Too many open files"},
        {std::errc::device_or_resource_busy, u"Device or resource busy"},
        {std::errc::cross_device_link, u"Invalid cross-device link"},
        {std::errc::not_enough_memory, u"Cannot allocate memory"},
        {std::errc::invalid_argument, u"Invalid argument"},
    };
    const std::filesystem::path file = folder / "words.lng";
    for (const Case& c : cases) {
        // The built-in texts are restored first, so the previous case's one-key file does not
        // carry over.
        LoadLanguage(folder / "none.lng");
        EXPECT_EQ(SystemErrorWords(CodeOf(c.condition)), c.english);
        // Every such code reads its own key: a language file that gives only this key a text
        // changes only its words.
        const FileTextSection probe;
        // The key is the one starting with "Sys" whose default equals the expected words; if
        // several match, the last one is used.
        std::string key;
        for (const FileTexts::Binding& binding : probe.texts().bindings()) {
            if (binding.defaultText == c.english && binding.key.starts_with(u"Sys")) {
                key = Utf16ToUtf8(binding.key);
            }
        }
        ASSERT_FALSE(key.empty()) << Utf16ToUtf8(c.english);
        // A language file with only this key, whose text "#" plus the key can come from nowhere
        // else.
        test::WriteFile(file, "[Files]\n" + key + "=#" + key + "\n");
        LoadLanguage(file);
        EXPECT_EQ(Utf16ToUtf8(SystemErrorWords(CodeOf(c.condition))), "#" + key);
    }
}

// A translated format must have the same kinds of conversions, in the same order, as the default;
// otherwise the default English format is used. The cases swap %s and %d, put %s where a number
// goes, add a %d, put a percent sign in a text that has no conversions, and use %u and %lld.
TEST_F(LoadedFileTextsTest, AFormatOfAnotherKindOrOrderFallsBackToTheDefault) {
    struct Case {
        const char* name;
        std::string line;
        std::u16string (*make)();
        std::u16string expected;
    };
    const Case cases[] = {
        {"accepted",
         "CantOpenFileFmt=Datei %s nicht ge\xc3\xb6"
         "ffnet - %d",
         [] {
             return Format(FileTextTable().CantOpenFileFmt, {u"a.rdi", 2});
         },
         u"Datei a.rdi nicht ge\u00f6ffnet - 2"},
        {"conversions swapped", "CantOpenFileFmt=%d - Datei %s",
         [] {
             return Format(FileTextTable().CantOpenFileFmt, {u"a.rdi", 2});
         },
         u"Cant open file a.rdi - 2"},
        {"text for a number", "FileErrorCauseUnknownFmt=%s : Fehler",
         [] { return FileErrorCauseText(99); }, u"99 : unknown err"},
        {"a conversion too many", "ErrDecompressFileFmt=Entpacken '%s' %d/%d/%d",
         [] {
             // The default format takes one string and two numbers; the translation's third %d
             // makes it a conversion too many, so the default applies.
             return Format(FileTextTable().ErrDecompressFileFmt, {u"R\\a", 1, 2});
         },
         u"Err decompress file 'R\\a' 1/2"},
        {"a percent sign in a text without conversions", "SysNoSpace=100% voll",
         [] { return SystemErrorWords(CodeOf(std::errc::no_space_on_device)); },
         u"No space left on device"},
        {"an unknown conversion", "FileTooBigFmt=Datei %s zu gro\xc3\x9f (%u, %lld)",
         [] {
             return Format(FileTextTable().FileTooBigFmt, {u"f", 1, 2LL});
         },
         u"File f too big (1, 2)"},
    };
    const std::filesystem::path file = folder / "wrong.lng";
    // Each case overwrites the same file and loads it; a refused line leaves the default in force.
    for (const Case& c : cases) {
        test::WriteFile(file, "[Files]\n" + c.line + "\n");
        LoadLanguage(file);
        EXPECT_EQ(c.make(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace wl
