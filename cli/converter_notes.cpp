/*
 * Lists this machine's FTDI converters and traces each one with its description. It then tells on
 * stderr about those that ConvertersOfNoInstrument picks for the given port setting, each with its
 * device, its USB description and the --port remedy.
 */
#include "cli/converter_notes.h"

#include <cstdio>

#include "cli/cli_output.h"
#include "common/utf16.h"
#include "instrument/trace.h"

namespace wl::cli {
namespace {

// ("FT232R USB UART"), or (no USB description) where the chip reports none.
std::string DescriptionInParentheses(const SeenConverter& converter) {
    // A converter with no usbProduct is shown as "(no USB description)" rather than as empty
    // quotes.
    if (!converter.usbProduct) {
        return "(no USB description)";
    }
    return "(\"" + Printable(Utf8ToUtf16(*converter.usbProduct)) + "\")";
}

}  // namespace

std::string ConverterOfNoInstrumentText(const SeenConverter& converter) {
    return "the FTDI converter " + converter.device + " " + DescriptionInParentheses(converter) +
           " is no instrument's; if an instrument is behind it, name its model: --port MODEL=" +
           converter.device + " (MODEL one of " + ModelDescriptions() + ")";
}

bool TellConvertersOfNoInstrument(const std::vector<PortAssignment>& ports) {
    const std::vector<SeenConverter> seen = ListFtdiConverters();
    ITraceSink& trace = ProgramTrace();
    for (const SeenConverter& converter : seen) {
        trace.Trace(Utf8ToUtf16("FTDI converter " + converter.device + " " +
                                DescriptionInParentheses(converter)),
                    {});
    }
    const std::vector<SeenConverter> strays = ConvertersOfNoInstrument(seen, ports);
    if (!strays.empty()) {
        // stdout is flushed before stderr is written, so lines already printed come out before
        // these notes when both streams go to one terminal or file.
        std::fflush(stdout);
    }
    for (const SeenConverter& converter : strays) {
        std::fprintf(stderr, "wayload-cli: %s\n", ConverterOfNoInstrumentText(converter).c_str());
    }
    return !strays.empty();
}

}  // namespace wl::cli
