// The desktop command "In aktuelles Format umwandeln...": a payment file of an
// older edition converted into the current DK subset. Everything it decides
// is here: its questions, the name it suggests beside the original, when it
// writes, and the output pane's lines; the frame shows the save dialog and
// the lines.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "rules/convert.h"
#include "ui/viewmodel.h"

namespace valorix {

class AppValues;
class IPrompt;

/// The suggested path of the converted file: beside `original` (UTF-8), its
/// name followed by the new message, "lohn (pain.001.001.09).xml".
std::string ConvertedFileName(const std::string& original, const std::string& toMessage);

/// The conversion was refused for addresses that need a person, and for
/// nothing else.
bool RefusedForAddressesOnly(const std::vector<std::string>& refusals);

/// The questions the command asks (CP1252).
std::string KeepMessageIdQuestion();
/// `refusals` (UTF-8) are the addresses the conversion refused.
std::string DropAddressesQuestion(const std::vector<std::string>& refusals);
/// `target` (UTF-8) is the written file.
std::string OpenConvertedQuestion(const std::string& target);

/// A change list line as the output pane shows it (CP1252): "Zeile 34 -> 41: ...".
std::string ChangeLineText(const ChangeLine& change);

enum class ConvertEnd {
    Written,     ///< the converted file passed its check and was written
    Refused,     ///< the file does not convert (or cannot be read)
    Cancelled,   ///< the user cancelled a question or the save dialog
    NotPassing,  ///< the converted file would not pass its check: nothing written
    NotWritten,  ///< the chosen file is the original, or cannot be written
};

struct ConvertCommandResult {
    ConvertEnd end = ConvertEnd::Refused;
    std::string target;  ///< the chosen file (UTF-8); empty before the save dialog
};

/// Runs the command on the file `original` (UTF-8 path), asking through
/// `prompt`: whether to keep the message id, and for a file refused only for
/// addresses whether to leave them out where the rulebooks allow it.
/// `chooseTarget` is the save dialog: it gets the suggested path and answers
/// the chosen one ("" cancels). The change list, the check's report of the
/// converted text and how the command ended go to `lines` (CP1252; no line
/// leads to a place in the original's text); the file is written only when
/// its check passes. A cancelled save dialog leaves `lines` empty.
ConvertCommandResult RunConvertCommand(const AppValues& app, IPrompt& prompt, const std::string& original,
                                       const std::function<std::string(const std::string& suggested)>& chooseTarget,
                                       OutputLines& lines);

}  // namespace valorix
