// Common base of the table-driven element classes of the weather-routing documents. Each class keeps its
// own members and accessors; its reading, writing and copying come from one engine that walks the
// class's table of rows (detail/SWRoutingSchema.h).
//
// Main thread only (no locks). An element owns its texts, children and lists; destroying a root
// destroys the tree.
#pragma once

#include "chartprogram/xmlbinding/xmlBBase.h"
#include "chartprogram/xmlbinding/xmlBMembers.h"

namespace orveld::SWRouting {

namespace engine {
struct Schema;
int Read(xmlBBase& element, const Schema& schema, xmlBContext* in, const char* endTag);
int ReadContent(xmlBBase& element, const Schema& schema, xmlBContext* in);
void Write(const xmlBBase& element, const Schema& schema, xmlBBuffer* out, const char* openText, const char* endTag);
void WriteContent(const xmlBBase& element, const Schema& schema, xmlBBuffer* out);
xmlBBase* Clone(const xmlBBase& element, const Schema& schema, xmlBBase* target);
}  // namespace engine

template <class Derived, int TypeId>
class SWRoutingElement : public xmlBBase {
public:
    static constexpr int kTypeId = TypeId;

    // Classes that stand under several element names use the caller's open text and end tag (when an
    // end tag is given); the others always write and expect their own name.
    void Write(xmlBBuffer* out, const char* openText = nullptr, const char* endTag = nullptr) const override
    {
        engine::Write(*this, Derived::Schema(), out, openText, endTag);
    }
    xmlBBase* Clone(xmlBBase* target) const override { return engine::Clone(*this, Derived::Schema(), target); }
    int Read(xmlBContext* in, const char* endTag = nullptr, int = 0) override
    {
        return engine::Read(*this, Derived::Schema(), in, endTag);
    }
    int ReadContent(xmlBContext* in) override { return engine::ReadContent(*this, Derived::Schema(), in); }
    void WriteContent(xmlBBuffer* out) const override { engine::WriteContent(*this, Derived::Schema(), out); }

protected:
    SWRoutingElement() : xmlBBase(TypeId) {}
};

}  // namespace orveld::SWRouting
