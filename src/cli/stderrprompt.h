// The prompt of the command line: messages go to the error stream, and
// every question is answered with No (nobody is there to answer).
#pragma once
#include <ostream>
#include <string>

#include "platform/codepage.h"
#include "platform/prompt.h"

namespace valorix::cli {

class StderrPrompt : public IPrompt {
public:
    explicit StderrPrompt(std::ostream& err) : m_err(err) {}
    void Message(const std::string& text) override { m_err << Cp1252ToUtf8(text) << '\n'; }
    bool AskYesNo(const std::string& text) override {
        Message(text);
        return false;
    }
    bool AskCredentials(const std::string&, std::string&, std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }

private:
    std::ostream& m_err;
};

}  // namespace valorix::cli
