// Base of every element class of the generated XML bindings (the weather data-centre documents and the
// weather-routing documents), with the number writer and the element-chain writer they share.
//
// An element owns its children through members of its own class; the links kept here (parent, sibling,
// first child, chain) own nothing and are bookkeeping only. Element trees are used by one thread at a time.
//
//     xmlBStringBuffer out;
//     root->Write(&out);                 // the whole document, header first
//     std::unique_ptr<xmlBBase> copy(root->Clone(nullptr));
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace orveld {

class xmlBBuffer;
class xmlBContext;

class xmlBBase {
public:
    xmlBBase(const xmlBBase&) = delete;
    xmlBBase& operator=(const xmlBBase&) = delete;
    virtual ~xmlBBase();

    // Writes the whole element. Classes that stand under several element names take the open text
    // ("<Time") and the end tag ("</Time>") from the caller; the others ignore both.
    virtual void Write(xmlBBuffer* out, const char* openText = nullptr, const char* endTag = nullptr) const = 0;
    // Deep copy into target (same class), or into a new instance when target is null. The base clears the
    // target's links and yields it; without a target it has nothing to make and yields null.
    virtual xmlBBase* Clone(xmlBBase* target) const;
    virtual void Reserved();
    // Reads the element from just behind its name up to and including its end tag (endTag: the caller's,
    // for classes that stand under several names). Failure is the context's error flag, also returned.
    virtual int Read(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0) = 0;
    virtual int ReadContent(xmlBContext* in) = 0;
    virtual void WriteContent(xmlBBuffer* out) const = 0;

    // Makes child a child of this element in the link bookkeeping: unlinks it from its previous parent
    // and puts it at the head of this element's child list. Nothing for null or a chained element.
    void AdoptChild(xmlBBase* child);

    xmlBBase* chainLink = nullptr;     // next element for WriteElementChain; never set by the bindings
    xmlBBase* parent = nullptr;
    xmlBBase* nextSibling = nullptr;
    xmlBBase* firstChild = nullptr;
    int typeId = 0;

protected:
    explicit xmlBBase(int id) : typeId(id) {}
    // Clears chain link, parent, next sibling and first child, unlinking properly on both sides.
    void ClearLinks();

private:
    void Unlink();
    xmlBBase* m_previousSibling = nullptr;   // lets a destroyed child leave its parent's list at once
};

// Writes a number as the C format "%20.20f" with the leading blanks dropped and trailing zeros dropped
// down to one digit behind the point (3 gives "3.0", 0.5 "0.5", 1e21 "1000000000000000000000.0").
// A value that is not finite is written as "0.0", so that every written document reads back.
void WriteDouble(xmlBBuffer* out, double v);

// Writes first and every element chained behind it.
void WriteElementChain(const xmlBBase* first, xmlBBuffer* out);

// An owned text handed to a setter: a unique_ptr, a heap string whose ownership passes (as the generated
// setters always took it), a copy of a string, or null for "absent".
class xmlBOwnedText {
public:
    xmlBOwnedText(std::nullptr_t) {}
    xmlBOwnedText(std::unique_ptr<std::string> text) : m_text(std::move(text)) {}
    xmlBOwnedText(std::string* adopted) : m_text(adopted) {}
    xmlBOwnedText(std::string text) : m_text(std::make_unique<std::string>(std::move(text))) {}
    xmlBOwnedText(const char* text) : m_text(text ? std::make_unique<std::string>(text) : nullptr) {}
    std::unique_ptr<std::string> Take() { return std::move(m_text); }

private:
    std::unique_ptr<std::string> m_text;
};

// An owned element handed to a setter or adder: a unique_ptr, a heap element whose ownership passes, or
// null.
template <class T>
class xmlBOwned {
public:
    xmlBOwned(std::nullptr_t) {}
    xmlBOwned(T* adopted) : m_element(adopted) {}
    template <class U>
    xmlBOwned(std::unique_ptr<U> element) : m_element(std::move(element)) {}
    std::unique_ptr<T> Take() { return std::move(m_element); }

private:
    std::unique_ptr<T> m_element;
};

}  // namespace orveld
