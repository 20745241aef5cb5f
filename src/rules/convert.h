// Conversion of a payment file of the 2009 messages (pain.001.001.03,
// pain.008.001.02 and the German variants pain.001.002.03, pain.001.003.03,
// pain.008.002.02, pain.008.003.02) into the current DK subset: a credit
// transfer becomes pain.001.001.09, a direct debit pain.008.001.08.
//
// The file is read twice by the SAX reader: the first pass gathers what the
// writing pass must know ahead (sums and counts the new messages make
// mandatory, the addresses and how each of them is to be written), the
// second writes the new text element by element. Values are carried over as
// the parser reads them, character for character; only the names that the
// new messages changed, the elements they no longer allow and addresses that
// must become structured are touched, and every such change is one line of
// the change list. Memory is bounded by the text and its conversion: no tree
// is built.
#pragma once
#include <string>
#include <vector>

namespace valorix {

struct ConvertOptions {
    /// Give the converted file a message id of its own.
    bool newMessageId = false;
    /// The new message id; empty: one is made from the clock and a random number.
    std::string messageId;
    /// Addresses that cannot be made structured without a person are left out
    /// where the new schema makes the address optional.
    bool dropAddresses = false;
};

/// One line of the change list: where the change is in the original and in
/// the new file (0: no single place) and what changed (UTF-8).
struct ChangeLine {
    int oldLine = 0;
    int newLine = 0;
    std::string text;
    /// "Zeile 34 → 41: <BIC> wird zu <BICFI>", or the text alone without a place.
    std::string Line() const;
};

struct ConversionResult {
    /// The new text was made: UTF-8 with declaration.
    bool converted = false;
    std::string text;
    std::vector<ChangeLine> changes;
    /// Why the file was not converted (UTF-8), one reason a line; empty when converted.
    std::vector<std::string> refusals;
    /// The message of the original and of the new file ("pain.001.003.03",
    /// "pain.001.001.09"); empty when the original is no message that converts.
    std::string fromMessage, toMessage;
};

/// Converts `text` (the file's bytes, in the encoding it declares) into the
/// current DK subset. Never throws for anything in the text: a file that is
/// not well-formed, too deep, or no payment file of an older edition is
/// refused with its reason.
ConversionResult ConvertToCurrent(const std::string& text, const ConvertOptions& options);

}  // namespace valorix
