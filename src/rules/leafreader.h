// A pass's processor that keeps the local names of the open elements and
// hands each element's trimmed text to Take as the element ends: the readers
// of the summary slip, the status report and the sent file share it.
#pragma once
#include <string>
#include <vector>

#include "platform/strutil.h"
#include "rules/references.h"
#include "xml/saxpass.h"

namespace valorix {

class LeafReader : public ProcessXmlDoc {
public:
    bool StartElement(const std::string&, const std::string& qName, const std::string&,
                      const std::vector<std::string>& attrNames, const std::vector<std::string>& attrValues) final {
        m_stack.push_back(LocalName(qName));
        m_text.clear();
        Open(m_stack.back(), attrNames, attrValues);
        return true;
    }
    bool Characters(const std::string& text, bool) final {
        m_text += text;
        return true;
    }
    void EndElement(const std::string&, const std::string&, const std::string&) final {
        const std::string value = m_text.empty() ? std::string() : Trim(m_text);
        m_text.clear();
        Take(value);
        m_stack.pop_back();
    }

protected:
    /// An element starts: its local name (on top of the stack) and attributes.
    virtual void Open(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) {}
    /// The element on top of the stack ends with its trimmed text (the text
    /// after its last child when it has children).
    virtual void Take(const std::string& value) = 0;

    /// The name of the element `up` levels above the top one (0: itself).
    const std::string& At(size_t up) const {
        static const std::string none;
        return m_stack.size() > up ? m_stack[m_stack.size() - 1 - up] : none;
    }
    /// Whether an element of that name is open below the top one.
    bool Within(const char* name) const {
        for (size_t i = 0; i + 1 < m_stack.size(); ++i)
            if (m_stack[i] == name) return true;
        return false;
    }
    /// The line the reader is at (where the current start tag ends); 0 without a pass.
    long Line() const {
        int column = 0, line = 0;
        if (m_handler) m_handler->GetPosition(column, line);
        return line;
    }
    /// The value of the attribute with that local name; "" when it has none.
    static std::string Attribute(const char* name, const std::vector<std::string>& names,
                                 const std::vector<std::string>& values) {
        for (size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (LocalName(names[i]) == name) return values[i];
        return {};
    }

    std::vector<std::string> m_stack;

private:
    std::string m_text;
};

}  // namespace valorix
