/*
 * Builds Windows command lines from UTF-8 arguments. Each argument is widened through UTF-16 and
 * quoted when it is empty or contains a blank, tab or quote, and the quoted arguments are joined
 * with single spaces.
 */
#include "tests/support/command_line_windows.h"

#include "common/utf16.h"

namespace wl::test {

std::wstring Wide(const std::string& utf8) {
    const std::u16string units = Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::wstring QuotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote takes twice its preceding backslashes plus one more, so that the quote itself is
        // escaped. For example, the argument a\"b becomes "a\\\"b".
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so that the closing quote is not read as escaped.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& programAndArguments) {
    std::wstring line;
    for (const std::string& argument : programAndArguments) {
        line += (line.empty() ? L"" : L" ") + QuotedArgument(Wide(argument));
    }
    return line;
}

}  // namespace wl::test
