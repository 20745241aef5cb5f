// The exception of the xml layer: the parser library failed, or a document
// cannot be parsed at all. It carries one message text (CP1252), the end of
// "... kann nicht geprüft werden: " that the front ends show. Thrown by the
// xml layer, and by the prechecks for a file too large to be read (their
// ReadDocumentText returns that as an Outcome); caught by the front ends
// (valorix-check's CheckOne, the desktop document) and by the check itself
// where a failed pass is followed by another.
#pragma once
#include <exception>
#include <string>

namespace valorix {

class ParserFailure : public std::exception {
public:
    explicit ParserFailure(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace valorix
