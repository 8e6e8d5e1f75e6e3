// Helpers of the weather-routing tests: read a text through an entry of the reader, write an element,
// write apostrophes in expected texts where the writer puts double quotes.
#pragma once

#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orveld::SWRouting::testsupport {

using Entry = std::function<std::unique_ptr<xmlBBase>(xmlBContext*)>;

// A read entry given the end tag its element stands under (null for the element's own).
template <class R>
Entry entry(R (SWRoutingAcceptor_::*read)(xmlBContext*, const char*, int), const char* endTag = nullptr)
{
    return [read, endTag](xmlBContext* in) -> std::unique_ptr<xmlBBase> {
        return (TheSWRoutingAcceptor.*read)(in, endTag, endTag ? static_cast<int>(std::strlen(endTag)) : 0);
    };
}
// A document entry.
template <class R>
Entry document(R (SWRoutingAcceptor_::*accept)(xmlBContext*))
{
    return [accept](xmlBContext* in) -> std::unique_ptr<xmlBBase> { return (TheSWRoutingAcceptor.*accept)(in); };
}

struct Parsed {
    std::unique_ptr<xmlBBase> root;
    std::string error;   // the context's error text; empty on success
};

inline Parsed parse(const Entry& accept, std::string_view text)
{
    xmlBStringContext in;
    in.AppendText(text);
    Parsed p;
    p.root = accept(&in);
    if (in.ErrorFlag()) p.error = in.ErrorText();
    return p;
}

inline std::string write(const xmlBBase& e, const char* openText = nullptr, const char* endTag = nullptr)
{
    xmlBStringBuffer out;
    e.Write(&out, openText, endTag);
    return std::string(out.View());
}

inline std::string dq(std::string text)
{
    for (char& c : text)
        if (c == '\'') c = '"';
    return text;
}

inline bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace orveld::SWRouting::testsupport
