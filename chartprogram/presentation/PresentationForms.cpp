/*
 * Keeps one weak pointer per window kind in a shared array that registration fills and the
 * accessors read.
 */
#include "chartprogram/presentation/PresentationForms.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>

namespace orveld {

namespace {
std::array<QPointer<QWidget>, 4>& formSlots() {
    // Indexed by PresentationFormKind, so the size must cover its enumerators.
    static std::array<QPointer<QWidget>, 4> forms;
    return forms;
}
}  // namespace

QWidget* LegendWindow() { return detail::presentationForm(detail::PresentationFormKind::Legend); }
QWidget* Int1DicWindow() { return detail::presentationForm(detail::PresentationFormKind::Int1Dic); }

namespace detail {
void registerPresentationForm(PresentationFormKind kind, QWidget* form) {
    QPointer<QWidget>& slot = formSlots()[static_cast<std::size_t>(kind)];
    // QPointer turns null when its window is destroyed, which frees the slot for a later one.
    if (!slot) slot = form;
}

QWidget* presentationForm(PresentationFormKind kind) { return formSlots()[static_cast<std::size_t>(kind)].data(); }
}  // namespace detail

}  // namespace orveld
