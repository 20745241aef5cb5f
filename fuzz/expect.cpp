/*
 * Checks pages and JSON lines for the fuzz targets, and reports each failure through Fault
 * together with the text that failed. ExpectWellFormed passes a page to MarkupFault and reports
 * the fault it names. ExpectJsonLine first requires one line that ends in its only newline. It
 * then streams that line through LineReader with nlohmann's SAX parser, so the line is never built
 * as a tree. Last, it compares what the reader noted: a top-level object, the given file name, a
 * report array with exactly the expected count of entries, and a summary exactly when one is
 * expected.
 */
#include "expect.h"

#include <nlohmann/json.hpp>

#include "harness.h"

namespace valorix::fuzz {

void ExpectWellFormed(const std::string& page, Markup kind, const char* what) {
    const std::string fault = MarkupFault(page, kind);
    if (!fault.empty()) Fault(std::string(what) + " nicht wohlgeformt: " + fault, page);
}

namespace {

// Reads the line as events, without building it in memory (a file with many
// findings makes a line of many megabytes): the top level's keys "file",
// "report" and "summary", and the number of report lines.
class LineReader : public nlohmann::json::json_sax_t {
public:
    std::string file;
    size_t reportLines = 0;
    bool fileSeen = false, reportSeen = false, summarySeen = false, object = false;

    // Only keys of the top-level object are remembered, so while nested values are read m_key
    // still names the top-level member they belong to.
    bool key(string_t& k) override {
        if (m_depth == 1) m_key = k;
        return true;
    }
    bool start_object(std::size_t) override {
        if (m_depth == 0) object = true;
        Open();
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        if (m_depth == 1 && m_key == "report") reportSeen = true;
        Open();
        return true;
    }
    bool end_array() override { return Close(); }
    bool string(string_t& value) override {
        if (m_depth == 1 && m_key == "file") {
            fileSeen = true;
            file = value;
        }
        return Value();
    }
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    // Returning false stops the parse, so any binary value makes sax_parse fail.
    bool binary(binary_t&) override { return false; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) override {
        error = e.what() + (" (Byte " + std::to_string(position) + ")");
        return false;
    }
    std::string error;

private:
    // The opened object or array first counts as a value at the current depth, so an object inside
    // the report array is one report line; "summary" is only seen when its value is an object or
    // array, not null or a scalar.
    void Open() {
        Value();
        ++m_depth;
        if (m_depth == 2 && m_key == "summary") summarySeen = true;
    }
    bool Close() {
        --m_depth;
        return true;
    }
    // A value in the report's array is one report line.
    bool Value() {
        // Only direct entries count: for "report":["a",{"x":1}] the string and the object give 2,
        // while the 1 inside the object sits at depth 3 and is skipped.
        if (m_depth == 2 && m_key == "report") ++reportLines;
        return true;
    }
    int m_depth = 0;
    std::string m_key;
};

}  // namespace

void ExpectJsonLine(const std::string& line, const std::string& file, size_t reportLines, bool summary) {
    // The first newline must be the last byte, so an empty line, a line without a newline, or one
    // with an inner newline all fault.
    if (line.empty() || line.find('\n') != line.size() - 1) Fault("JSON ist nicht eine Zeile", line);
    LineReader reader;
    if (!nlohmann::json::sax_parse(line, &reader)) Fault("JSON nicht lesbar: " + reader.error, line);
    if (!reader.object || !reader.fileSeen || reader.file != file || !reader.reportSeen ||
        reader.reportLines != reportLines || reader.summarySeen != summary)
        Fault("JSON unvollständig", line);
}

}  // namespace valorix::fuzz
