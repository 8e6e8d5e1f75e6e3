// Feeds arbitrary bytes to the weather-routing reader (the first byte picks AcceptAny, AcceptRequest or
// AcceptResponse), as the routing service's ".prc" and ".rsp" files arrive. A document that reads is
// written, must read again and write to the same text, and a clone must write what its source writes.
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace orveld;
using namespace orveld::SWRouting;

std::unique_ptr<xmlBBase> accept(int which, xmlBContext* in)
{
    switch (which % 3) {
    case 0: return TheSWRoutingAcceptor.AcceptAny(in);
    case 1: return TheSWRoutingAcceptor.AcceptRequest(in);
    default: return TheSWRoutingAcceptor.AcceptResponse(in);
    }
}

std::string written(const xmlBBase& e)
{
    xmlBStringBuffer out;
    e.Write(&out);
    return std::string(out.View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int which = data[0];
    xmlBStringContext in;
    in.AppendText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::unique_ptr<xmlBBase> root = accept(which, &in);
    if (!root) {
        if (!in.ErrorFlag()) __builtin_trap();   // a refused document always says why
        return 0;
    }
    const std::string once = written(*root);
    xmlBStringContext again;
    again.AppendText(std::string_view(once));
    std::unique_ptr<xmlBBase> reread = accept(which, &again);
    if (!reread || reread->typeId != root->typeId) __builtin_trap();
    if (written(*reread) != once) __builtin_trap();
    std::unique_ptr<xmlBBase> copy(root->Clone(nullptr));
    root.reset();
    if (!copy || written(*copy) != once) __builtin_trap();
    return 0;
}
