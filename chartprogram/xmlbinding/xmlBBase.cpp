#include "chartprogram/xmlbinding/xmlBBase.h"

#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orveld {

xmlBBase::~xmlBBase()
{
    // Children still listed are owned elsewhere (or already gone from their owner); they lose their
    // parent, and this element leaves its own parent's list, so no link ever points at freed memory.
    for (xmlBBase* c = firstChild; c;) {
        xmlBBase* next = c->nextSibling;
        c->parent = nullptr;
        c->nextSibling = nullptr;
        c->m_previousSibling = nullptr;
        c = next;
    }
    firstChild = nullptr;
    Unlink();
}

void xmlBBase::Unlink()
{
    if (parent) {
        if (m_previousSibling) m_previousSibling->nextSibling = nextSibling;
        else if (parent->firstChild == this) parent->firstChild = nextSibling;
        if (nextSibling) nextSibling->m_previousSibling = m_previousSibling;
    }
    parent = nullptr;
    nextSibling = nullptr;
    m_previousSibling = nullptr;
}

void xmlBBase::ClearLinks()
{
    chainLink = nullptr;
    Unlink();
    for (xmlBBase* c = firstChild; c;) {
        xmlBBase* next = c->nextSibling;
        c->parent = nullptr;
        c->nextSibling = nullptr;
        c->m_previousSibling = nullptr;
        c = next;
    }
    firstChild = nullptr;
}

xmlBBase* xmlBBase::Clone(xmlBBase* target) const
{
    if (!target) return nullptr;
    target->ClearLinks();
    return target;
}

void xmlBBase::Reserved() {}

void xmlBBase::AdoptChild(xmlBBase* child)
{
    if (!child || child->chainLink) return;
    child->Unlink();
    child->parent = this;
    child->nextSibling = firstChild;
    if (firstChild) firstChild->m_previousSibling = child;
    firstChild = child;
}

void WriteDouble(xmlBBuffer* out, double v)
{
    if (!std::isfinite(v)) {
        out->PutText("0.0");
        return;
    }
    // A finite double needs at most 309 integer digits, the point and 20 decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%20.20f", v);
    const char* s = text;
    while (*s == ' ') ++s;
    std::size_t n = std::strlen(s);
    while (n >= 2 && s[n - 1] == '0' && s[n - 2] != '.') --n;
    out->PutText(std::string_view(s, n));
}

void WriteElementChain(const xmlBBase* first, xmlBBuffer* out)
{
    for (const xmlBBase* e = first; e; e = e->chainLink) e->Write(out);
}

}  // namespace orveld
