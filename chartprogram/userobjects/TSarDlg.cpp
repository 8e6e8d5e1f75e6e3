/*
 * Builds the search pattern window over the shared SarDlgModel, which holds the values and does
 * the pattern work. Clicks, keys, arrows and the wheel are handed to the model, and its `changed`
 * callback runs Refresh to copy the result into the controls. The constructor sets the model's
 * callbacks once the controls exist, and the destructor clears them. DrawSearchPatternPreview
 * stands outside the class: it has the model build the pattern for an offset and paints the points
 * while the model is visible.
 */
#include "chartprogram/userobjects/TSarDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/userobjects/EditorWidgets.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "platform/os/TextCodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orveld {
namespace {

// Pads the colour to six hex digits, as the style sheet needs: 255 becomes #0000ff, where the bare
// number would give #ff. The value must fit in 24 bits.
QString colourSheet(std::uint32_t rgb) {
    return QStringLiteral("QFrame { background: #%1; border: 1px solid #404040; }").arg(rgb, 6, 16, QLatin1Char('0'));
}

}  // namespace

TSarDlg::TSarDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SarDlg");
    setWindowTitle("S. A. R.");
    // CustomizeWindowHint with the title alone gives a title bar without a close button.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(293, 313);
    SarDlgModel& m = sarDlgModel();

    rgType = new QGroupBox(" Type ", this);
    rgType->setObjectName("rgType");
    rgTypeButtons = new QButtonGroup(this);
    auto* typeBox = new QVBoxLayout(rgType);
    const char* const types[] = {"Sector", "Extended square", "Parallell", "QRS"};
    // The button's id is the model's type number, 0 for Sector to 3 for QRS. A new order here
    // would change what rgTypeClick is told.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(types[i]), rgType);
        rgTypeButtons->addButton(b, i);
        typeBox->addWidget(b);
    }
    rgStart = new QGroupBox(" Start from ", this);
    rgStart->setObjectName("rgStart");
    rgStartButtons = new QButtonGroup(this);
    auto* startBox = new QVBoxLayout(rgStart);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(os::toQString(m.rgStartItems[std::size_t(i)]), rgStart);
        rgStartButtons->addButton(b, i);
        startBox->addWidget(b);
    }

    // Makes one edit with its arrows and stores both through the references to the members. The
    // handlers copy `which` and the new edit's pointer, so they stay valid after this call and
    // work on their own field.
    auto makeEdit = [this](const char* name, SarDlgModel::Edit which, KeyUpEdit*& edit, UpDownArrows*& arrows,
                           const char* arrowsName) {
        edit = new KeyUpEdit(this);
        edit->setObjectName(name);
        edit->setMaximumWidth(90);
        edit->onKeyUp = [edit, which] { sarDlgModel().EditKeyUp(which, os::fromQString(edit->text())); };
        // Tells the model which field was entered last.
        edit->onEnter = [which] { sarDlgModel().focused = which; };
        // Turning the wheel over an edit goes to the same model call as turning it over the window
        // in wheelEvent.
        edit->onWheel = [this](int delta) {
            sarDlgModel().FormMouseWheel(delta);
            return true;
        };
        arrows = new UpDownArrows(this);
        arrows->setObjectName(arrowsName);
        arrows->onClick = [which](bool up) { sarDlgModel().UpDownClick(which, up); };
    };
    makeEdit("edCourse", SarDlgModel::kCourse, edCourse, udCourse, "udCourse");
    makeEdit("edDistance", SarDlgModel::kDistance, edDistance, udDistanse, "udDistanse");
    makeEdit("edIterations", SarDlgModel::kIterations, edIterations, udIterations, "udIterations");
    makeEdit("edWidth", SarDlgModel::kWidth, edWidth, udWidth, "udWidth");
    txIterations = new QLabel("Iterations", this);
    txWidth = new QLabel("Field width", this);

    auto* qrs = new QGroupBox(" QRS ", this);
    qrs->setObjectName("gbQrs");
    auto* qrsBox = new QHBoxLayout(qrs);
    // The array counts from 0, while the captions, the object names and the model's ckQrsClick
    // count from 1 to 4.
    for (int k = 0; k < 4; ++k) {
        ckQrs[std::size_t(k)] = new QCheckBox(QString::number(k + 1), qrs);
        ckQrs[std::size_t(k)]->setObjectName(QStringLiteral("ckQrs%1").arg(k + 1));
        qrsBox->addWidget(ckQrs[std::size_t(k)]);
        connect(ckQrs[std::size_t(k)], &QCheckBox::clicked, this,
                [k](bool on) { sarDlgModel().ckQrsClick(k + 1, on); });
    }

    btnLine = new QPushButton("Line", this);
    btnLine->setObjectName("btnLine");
    btnRoute = new QPushButton("Route", this);
    btnRoute->setObjectName("btnRoute");
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    pCol = new QFrame(this);
    pCol->setObjectName("pCol");
    pCol->setFixedSize(40, 22);
    const char* const swatchNames[] = {"pRed", "pBlue", "pGreen", "pYellow", "pMagenta", "pBlack"};
    auto* colours = new QHBoxLayout;
    colours->addWidget(pCol);
    // Swatch i stands for line colour i + 1, both for its shade here and for ColourClick in
    // eventFilter, so the names must keep the order of the colour numbers.
    for (int i = 0; i < 6; ++i) {
        QFrame* f = new QFrame(this);
        f->setObjectName(swatchNames[i]);
        f->setFixedSize(22, 22);
        f->setStyleSheet(colourSheet(DefaultLineColourValue(i + 1)));
        // A QFrame has no clicked signal, so the window watches the swatches for mouse presses.
        f->installEventFilter(this);
        swatches[std::size_t(i)] = f;
        colours->addWidget(f);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(rgType, 0, 0, 1, 3);
    grid->addWidget(rgStart, 0, 3, 1, 2);
    const struct {
        const char* label;
        KeyUpEdit* edit;
        UpDownArrows* arrows;
    } rows[] = {{"Start course", edCourse, udCourse},
                {"Leg distanse", edDistance, udDistanse},
                {nullptr, edIterations, udIterations},
                {nullptr, edWidth, udWidth}};
    for (int r = 0; r < 4; ++r) {
        // Rows without a text of their own take the two member labels, row 2 `txIterations` and
        // row 3 `txWidth`, because Refresh must reach these to enable or disable them with their
        // edits.
        QLabel* label = rows[r].label ? new QLabel(rows[r].label, this) : (r == 2 ? txIterations : txWidth);
        grid->addWidget(label, r + 1, 0, 1, 2);
        grid->addWidget(rows[r].edit, r + 1, 2);
        grid->addWidget(rows[r].arrows, r + 1, 3);
    }
    grid->addWidget(qrs, 5, 0, 1, 5);
    grid->addLayout(colours, 6, 0, 1, 5);
    grid->addWidget(btnLine, 7, 0, 1, 2);
    grid->addWidget(btnRoute, 7, 2, 1, 2);
    grid->addWidget(btnCancel, 7, 4);

    // idClicked is sent for user clicks and not for setChecked, so Refresh can select a button
    // without starting the model's handler.
    connect(rgTypeButtons, &QButtonGroup::idClicked, this, [](int id) { sarDlgModel().rgTypeClick(id); });
    connect(rgStartButtons, &QButtonGroup::idClicked, this, [](int id) { sarDlgModel().rgStartClick(id); });
    connect(btnLine, &QPushButton::clicked, this, [] { sarDlgModel().btnLineClick(); });
    connect(btnRoute, &QPushButton::clicked, this, [] { sarDlgModel().btnRouteClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [] { sarDlgModel().btnCancelClick(); });

    m.changed = [this] { Refresh(); };
    m.hide = [this] { hide(); };
    // Runs the model's handler for the type it already holds. It comes after the controls and
    // callbacks are in place, so a `changed` call from it finds a window that Refresh can fill.
    m.rgTypeClick(m.rgType);
    Refresh();
    // The colour sample shows the chosen colour as the chart draws it, in the scheme's shade.
    FollowColourScheme(this, [] { sarDlgModel().SchemeChanged(); });
}

// The model lives on after the window, so its callbacks to `this` must go. `visible` is cleared as
// well, which also stops the chart preview below.
TSarDlg::~TSarDlg() {
    SarDlgModel& m = sarDlgModel();
    m.changed = nullptr;
    m.hide = nullptr;
    m.visible = false;
}

int TSarDlg::BuildPattern(bool drawOnly, bool asLine, int dx, int dy) {
    return sarDlgModel().BuildPattern(drawOnly, asLine, dx, dy);
}

void TSarDlg::Refresh() {
    // Stops a second run if setting a control leads the model to call `changed` again.
    if (m_refreshing) return;
    m_refreshing = true;
    const SarDlgModel& m = sarDlgModel();
    // An id without a button gives null, and the selection then stays as it was.
    if (QAbstractButton* b = rgTypeButtons->button(m.rgType)) b->setChecked(true);
    if (QAbstractButton* b = rgStartButtons->button(m.rgStart)) b->setChecked(true);
    edCourse->setTextQuietly(os::toQString(m.edCourse));
    edDistance->setTextQuietly(os::toQString(m.edDistance));
    edIterations->setTextQuietly(os::toQString(m.edIterations));
    edWidth->setTextQuietly(os::toQString(m.edWidth));
    for (QWidget* w : {static_cast<QWidget*>(txIterations), static_cast<QWidget*>(edIterations),
                       static_cast<QWidget*>(udIterations)})
        w->setEnabled(m.iterationsEnabled);
    for (QWidget* w : {static_cast<QWidget*>(txWidth), static_cast<QWidget*>(edWidth), static_cast<QWidget*>(udWidth)})
        w->setEnabled(m.widthEnabled);
    btnRoute->setEnabled(m.routeLineEnabled);
    btnLine->setEnabled(m.routeLineEnabled);
    for (int k = 0; k < 4; ++k) {
        ckQrs[std::size_t(k)]->setEnabled(m.qrsEnabled);
        ckQrs[std::size_t(k)]->setChecked(m.ckQrs[std::size_t(k)]);
    }
    btnCancel->setText(os::toQString(m.btnCancelCaption));
    pCol->setStyleSheet(colourSheet(m.pCol));
    m_refreshing = false;
}

void TSarDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sarDlgModel().FormShow();
}

void TSarDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Skipped when the model has already cleared `visible`, so that FormHide does not run again
    // for the same hiding.
    if (sarDlgModel().visible) sarDlgModel().FormHide();
}

void TSarDlg::wheelEvent(QWheelEvent* event) {
    sarDlgModel().FormMouseWheel(event->angleDelta().y());
    // Accepted, so Qt does not offer the wheel event to the parent window too.
    event->accept();
}

// A press on a swatch is used up here with any mouse button; other presses and events pass on to
// QDialog.
bool TSarDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 6; ++i)
            if (watched == swatches[std::size_t(i)]) {
                sarDlgModel().ColourClick(i + 1);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// Paints the pattern as one line of joined points, shifted as BuildPattern applies dx and dy. It
// reads the model and not the dialog, so it needs no pointer to the window.
void DrawSearchPatternPreview(QPainter& painter, int dx, int dy) {
    SarDlgModel& m = sarDlgModel();
    if (!m.visible) return;
    // Must run before `preview` is read, and runs at each paint, since the offset may differ from
    // the last call.
    m.BuildPattern(true, true, dx, dy);
    // A line needs two points; with fewer there is nothing to draw, and the painter is left
    // untouched.
    if (m.preview.size() < 2) return;
    QPen pen(QColor::fromRgb(routeEditingHost().Colours().greyText));
    pen.setWidth(2);
    // The caller's pen comes back with restore, so later drawing with the same painter is not
    // changed.
    painter.save();
    painter.setPen(pen);
    QPolygon line;
    for (const TPoint& p : m.preview) line << QPoint(p.x, p.y);
    painter.drawPolyline(line);
    painter.restore();
}

}  // namespace orveld
