/*
 * Builds the InstrumentReport that a transfer's report gives for the analyzer it reads or for the
 * serial instrument it talks to. Each function fills in the kind, and then only what is known
 * about the device.
 */
#include "transfer/instrument_report.h"

#include "common/utf16.h"
#include "locale/string_table.h"

namespace wl {

InstrumentReport AnalyzerInstrumentReport(const DetectedInstrument& analyzer) {
    const strBDL& texts = StringTable();
    InstrumentReport report;
    report.kind = "analyzer";
    switch (analyzer.kind) {
        case kInstrumentAnalyzerTKA:
            report.model = "TKA";
            report.name = texts.InstrTKA;
            break;
        case kInstrumentAnalyzerTKB:
            report.model = "TKB";
            report.name = texts.InstrTKB;
            break;
        case kInstrumentAnalyzerTKC:
            report.model = "TKC";
            report.name = texts.InstrTKC;
            break;
        // An unknown analyzer kind leaves the model and name empty, and the report keeps only its
        // kind and label.
        default:
            break;
    }
    report.label = Utf8ToUtf16(analyzer.label);
    return report;
}

InstrumentReport SerialInstrumentReport(const CT7300Instrument& instrument, bool connected) {
    InstrumentReport report;
    report.kind = "serial";
    // Before a handshake, only the kind is set.
    if (connected) {
        // Any model code other than kModelGresa is reported as "Pellix S".
        report.model = instrument.ModelCode() == kModelGresa ? "Gresa" : "Pellix S";
        report.name = instrument.VersionText();
        report.converter = instrument.transport().description();
    }
    return report;
}

}  // namespace wl
