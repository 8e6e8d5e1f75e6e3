// Common base of the 22 element classes of the weather data-centre documents. Each class keeps its own
// members and accessors; its reading, writing and copying come from one engine that walks the class's
// schema table (detail/WeatherxmlSchema.h), so the classes cannot drift apart.
//
// Main thread only (no locks). An element owns its texts, children and lists; destroying a root
// destroys the tree.
#pragma once

#include "chartprogram/xmlbinding/xmlBBase.h"
#include "chartprogram/xmlbinding/xmlBMembers.h"

namespace orveld {

namespace weatherxml {
struct Schema;
int Read(xmlBBase& element, const Schema& schema, xmlBContext* in);
int ReadContent(xmlBBase& element, const Schema& schema, xmlBContext* in);
void Write(const xmlBBase& element, const Schema& schema, xmlBBuffer* out);
void WriteContent(const xmlBBase& element, const Schema& schema, xmlBBuffer* out);
xmlBBase* Clone(const xmlBBase& element, const Schema& schema, xmlBBase* target);
}  // namespace weatherxml

template <class Derived, int TypeId>
class WeatherxmlElement : public xmlBBase {
public:
    static constexpr int kTypeId = TypeId;

    // Element classes stand under one name each; the tag arguments are not used.
    void Write(xmlBBuffer* out, const char* = nullptr, const char* = nullptr) const override
    {
        weatherxml::Write(*this, Derived::Schema(), out);
    }
    xmlBBase* Clone(xmlBBase* target) const override { return weatherxml::Clone(*this, Derived::Schema(), target); }
    int Read(xmlBContext* in, const char* = nullptr, int = 0) override
    {
        return weatherxml::Read(*this, Derived::Schema(), in);
    }
    int ReadContent(xmlBContext* in) override { return weatherxml::ReadContent(*this, Derived::Schema(), in); }
    void WriteContent(xmlBBuffer* out) const override { weatherxml::WriteContent(*this, Derived::Schema(), out); }

protected:
    WeatherxmlElement() : xmlBBase(TypeId) {}
};

}  // namespace orveld
