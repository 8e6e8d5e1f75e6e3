#include "chartprogram/xmlbinding/xmlBBase.h"

#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <charconv>
#include <cmath>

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
    // The exact decimal expansion rounded to 20 places, as "%20.20f" prints it (without the padding);
    // a finite double needs at most 309 integer digits, the point and 20 decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 20);
    std::size_t n = static_cast<std::size_t>(result.ptr - text);
    while (n >= 2 && text[n - 1] == '0' && text[n - 2] != '.') --n;
    out->PutText(std::string_view(text, n));
}

void WriteElementChain(const xmlBBase* first, xmlBBuffer* out)
{
    for (const xmlBBase* e = first; e; e = e->chainLink) e->Write(out);
}

}  // namespace orveld
