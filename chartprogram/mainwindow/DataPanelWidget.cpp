#include "chartprogram/mainwindow/DataPanelWidget.h"

#include "chartprogram/mainwindow/DataPanels.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {

constexpr const char* kPanelStyle =
    "QWidget#DataPanels { background: #d4d0c8; }"
    "QLabel { color: #101010; }"
    "QLabel[role=\"caption\"] { color: #404040; font-size: 8pt; }"
    "QLabel[role=\"value\"] { background: #f4f4f0; border: 1px solid #909090; padding: 1px 4px; }"
    "QLabel[role=\"value\"][warning=\"true\"] { background: #ffd24d; }"
    "QLabel[role=\"value\"]:disabled { color: #8c8c8c; }";

}  // namespace

WindRoseBox::WindRoseBox(QWidget* parent) : QWidget(parent) {
    setObjectName("pbWind");
    setMinimumSize(64, 64);
    setMaximumSize(164, 164);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WindRoseBox::setImage(const QImage& image) {
    m_image = image;
    update();
}

void WindRoseBox::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter p(this);
    const int side = std::min(width(), height());
    p.setRenderHint(QPainter::SmoothPixmapTransform, side != m_image.width());
    p.drawImage(QRect((width() - side) / 2, 0, side, side), m_image);
}

DataPanelWidget::DataPanelWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("DataPanels");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kPanelStyle));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    int row = 0;
    const auto caption = [&](const char* text) {
        auto* c = new QLabel(QString::fromLatin1(text), this);
        c->setProperty("role", "caption");
        grid->addWidget(c, row, 0);
    };
    const auto line = [&](const char* text, const char* name, int size, const char* extra = nullptr) {
        caption(text);
        grid->addWidget(addValue(name, size), row, 1);
        if (extra) grid->addWidget(addValue(extra, 9), row, 2);
        ++row;
    };
    line("Date", "TimeDateLabel", 10);
    caption("Time");
    {
        auto* clock = new QWidget(this);
        auto* h = new QGridLayout(clock);
        h->setContentsMargins(0, 0, 0, 0);
        h->setHorizontalSpacing(0);
        h->addWidget(addValue("TimeHrLabel", 12), 0, 0);
        QLabel* sep = addValue("TimeSepLabel", 12);
        sep->setText(":");
        sep->setProperty("role", "caption");
        h->addWidget(sep, 0, 1);
        h->addWidget(addValue("TimeMinLabel", 12), 0, 2);
        grid->addWidget(clock, row++, 1);
    }
    line("Lat", "txLat", 13);
    line("Lon", "txLon", 13);
    line("Pos", "txGPS", 10, "txSats");
    line("COG", "txCOG", 13, "txCOGref");
    line("SOG", "txSOG", 13, "txSOGref");
    line("HDG", "txHDT", 13, "txHDG2");
    line("STW", "txSTW", 12);
    line("Depth m", "txDpt", 13);
    line("Set", "txDriftDir", 11, "txDriftSpd");
    line("Wind", "txWndDir", 11, "txWndSpd");
    {
        const auto arrowButton = [this](const char* name, Qt::ArrowType arrow) {
            auto* b = new QToolButton(this);
            b->setObjectName(QString::fromLatin1(name));
            b->setArrowType(arrow);
            b->setAutoRaise(true);
            return b;
        };
        btnWindDn = arrowButton("btnWindDn", Qt::DownArrow);
        grid->addWidget(btnWindDn, row - 1, 3);
        WindPanelX = new QWidget(this);
        WindPanelX->setObjectName("WindPanelX");
        auto* h = new QGridLayout(WindPanelX);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        pbWind = new WindRoseBox(WindPanelX);
        h->addWidget(pbWind, 0, 0, 2, 1);
        btnWindUp = arrowButton("btnWindUp", Qt::UpArrow);
        btnWindUp->setParent(WindPanelX);
        h->addWidget(btnWindUp, 0, 1, Qt::AlignTop);
        btnTR = new QToolButton(WindPanelX);
        btnTR->setObjectName("btnTR");
        btnTR->setText(QStringLiteral("T"));
        h->addWidget(btnTR, 1, 1, Qt::AlignBottom);
        WindPanelX->hide();
        grid->addWidget(WindPanelX, row++, 0, 1, 4, Qt::AlignHCenter);
    }
    line("D.R.", "txDRcrs", 10, "txDRspd");
    line("Trip NM", "iOdometer1", 10);
    grid->addWidget(addValue("pnChartTimer", 10), row++, 0, 1, 3);
    grid->addWidget(addValue("pnRadarMsg", 9), row++, 0, 1, 3);
    grid->addWidget(addValue("pnApMode", 9), row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    m_labels.at("TimeSepLabel")->setProperty("role", "caption");
    m_labels.at("txHDG2")->setText("2");
}

QLabel* DataPanelWidget::addValue(const char* name, int pointSize) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", "value");
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(pointSize >= 12);
    l->setFont(f);
    m_labels[name] = l;
    return l;
}

void DataPanelWidget::setColours(const QColor& face, const QColor& text, const QColor& field, const QColor& dim,
                                 const QColor& warningBack, const QColor& warningText) {
    setStyleSheet(QStringLiteral("QWidget#DataPanels { background: %1; }"
                                 "QLabel { color: %2; }"
                                 "QLabel[role=\"caption\"] { color: %4; font-size: 8pt; }"
                                 "QLabel[role=\"value\"] { background: %3; border: 1px solid %4; padding: 1px 4px; }"
                                 "QLabel[role=\"value\"][warning=\"true\"] { background: %5; color: %6; }"
                                 "QLabel[role=\"value\"]:disabled { color: %4; }")
                      .arg(face.name(), text.name(), field.name(), dim.name(), warningBack.name(), warningText.name()));
}

QLabel* DataPanelWidget::label(const std::string& name) const {
    const auto it = m_labels.find(name);
    return it == m_labels.end() ? nullptr : it->second;
}

void DataPanelWidget::show(QLabel* l, const PanelControl& c) {
    if (!l) return;
    const QString text = os::toQString(c.text);
    if (l->text() != text) l->setText(text);
    const QString hint = os::toQString(c.hint);
    if (l->toolTip() != hint) l->setToolTip(hint);
    l->setEnabled(c.enabled);
    l->setVisible(c.visible);
    l->setContentsMargins(c.offsetX, 0, 0, 0);
    if (l->property("warning").toBool() != c.warningColours) {
        l->setProperty("warning", c.warningColours);
        l->style()->unpolish(l);
        l->style()->polish(l);
    }
}

void DataPanelWidget::refresh(const DataPanels& p) {
    const std::pair<const char*, const PanelControl*> controls[] = {
        {"TimeDateLabel", &p.TimeDateLabel}, {"TimeHrLabel", &p.TimeHrLabel},   {"TimeMinLabel", &p.TimeMinLabel},
        {"txLat", &p.txLat},                 {"txLon", &p.txLon},               {"txGPS", &p.txGPS},
        {"txSats", &p.txSats},               {"txCOG", &p.txCOG},               {"txCOGref", &p.txCOGref},
        {"txSOG", &p.txSOG},                 {"txSOGref", &p.txSOGref},         {"txHDT", &p.txHDT},
        {"txSTW", &p.txSTW},                 {"txDpt", &p.txDpt},               {"txDriftDir", &p.txDriftDir},
        {"txDriftSpd", &p.txDriftSpd},       {"txWndDir", &p.txWndDir},         {"txWndSpd", &p.txWndSpd},
        {"txDRcrs", &p.txDRcrs},             {"txDRspd", &p.txDRspd},           {"pnChartTimer", &p.pnChartTimer},
        {"pnRadarMsg", &p.pnRadarMsg},       {"pnApMode", &p.pnApMode},
    };
    for (const auto& [name, control] : controls) show(label(name), *control);
    // The separator blinks by visibility; keep its place in the clock.
    if (QLabel* sep = label("TimeSepLabel")) sep->setText(p.TimeSepLabel.visible ? ":" : " ");
    if (QLabel* second = label("txHDG2")) second->setVisible(p.txHDG2.visible);
    for (const char* dr : {"txDRcrs", "txDRspd"})
        if (QLabel* l = label(dr)) l->setVisible(p.pnDR.visible);
    if (QLabel* trip = label("iOdometer1")) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", p.iOdometer1);
        trip->setText(QString::fromLatin1(text));
    }
}

}  // namespace orveld
