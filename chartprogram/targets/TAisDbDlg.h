// TAisDbDlg, the AIS ship database search ("Ais data"): a small stay-on-top window with the name, MMSI,
// IMO and call-sign fields, the up-down that seeks up or down in the order of the chosen field, and
// the button that shows the last-report time and replays the recorded traffic at that time. A thin
// widget over AisDatabaseSearchModel; the window sees every key before the field does (FormKeyDown)
// and then lets the field have it, which arms the next seek as a search.
//
// Thread safety: GUI thread only.
// Ownership: created once by the program entry; opened by the main window's AIS database button.
//
// Example:
//   auto* search = new orveld::TAisDbDlg(context);
//   search->show();
#pragma once

#include "chartprogram/targets/AisDatabaseSearch.h"

#include <QtWidgets/QWidget>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orveld {

class TAisDbDlg : public QWidget {
    Q_OBJECT
public:
    explicit TAisDbDlg(AisDatabaseSearchContext context = {}, QWidget* parent = nullptr);
    ~TAisDbDlg() override;

    [[nodiscard]] AisDatabaseSearchModel& model() { return m_model; }

    void HighlightSearchField();
    void udSeekChangingEx(bool up);
    void btnShowClick();
    // Every key of the window; false when the window hid.
    bool FormKeyDown(int qtKey);

    QLineEdit* edName = nullptr;
    QLineEdit* edMmsi = nullptr;
    QLineEdit* edImo = nullptr;
    QLineEdit* edCall = nullptr;
    QPushButton* btnShow = nullptr;
    QSpinBox* udSeek = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] AisSearchField focusedField() const;
    [[nodiscard]] QLineEdit* fieldEdit(AisSearchField field) const;
    void readFields();
    void applyFields();

    AisDatabaseSearchModel m_model;
    int m_lastSeek = 0;
    bool m_applying = false;
};

}  // namespace orveld
