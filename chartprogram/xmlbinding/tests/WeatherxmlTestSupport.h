// Helpers of the weather binding's tests: read a text through an entry point or a read operation,
// write an element, and write apostrophes in expected texts where the writer puts double quotes.
#pragma once

#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orveld::testsupport {

using Entry = std::function<std::unique_ptr<xmlBBase>(xmlBContext*)>;

// An entry point or read operation of TheWeatherxmlAcceptor as an Entry.
template <class R>
Entry entry(R (WeatherxmlAcceptor_::*operation)(xmlBContext*))
{
    return [operation](xmlBContext* in) -> std::unique_ptr<xmlBBase> { return (TheWeatherxmlAcceptor.*operation)(in); };
}

struct Parsed {
    std::unique_ptr<xmlBBase> root;
    std::string error;   // the context's error text, empty on success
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

inline std::string write(const xmlBBase& element)
{
    xmlBStringBuffer out;
    element.Write(&out);
    return std::string(out.View());
}

// 'x' becomes "x": expected texts read better with apostrophes.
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

}  // namespace orveld::testsupport
