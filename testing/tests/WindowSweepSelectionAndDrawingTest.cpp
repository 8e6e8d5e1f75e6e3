// The window sweep sees what shows only in some states or only in a picture a widget paints itself: a list's
// row as the operator selects it (grey on grey, or no darker than the rows beside it), the curve and figures
// of a diagram (dark green on black), and a page of settings in a scroll area narrower than its captions.
#include "testing/WindowSweep.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <string>

namespace orveld::testing {
namespace {

// The offences of one check, of the widgets whose path holds `widget`.
std::string offencesOf(const WindowSweep& sweep, const std::string& check, const std::string& widget = "") {
    std::string out;
    for (const SweepOffence& o : sweep.offences)
        if (o.check == check && o.widget.find(widget) != std::string::npos) out += o.widget + ": " + o.detail + "\n";
    return out;
}

// A list with no row selected: the sweep draws one selected in the list's colours.
TEST(WindowSweepSelection, ASelectedRowReadsAndStandsOut) {
    struct Case {
        const char* name;
        QColor base, text, highlight, highlightedText;
        bool night;
        const char* check;   // the offence told, nullptr for none
    };
    const Case cases[] = {
        {"light text on a lighter grey bar", {20, 20, 20}, {200, 160, 60}, {80, 80, 80}, {230, 200, 120}, true, nullptr},
        {"a bar no lighter than the rows", {22, 24, 26}, {200, 160, 60}, {18, 18, 18}, {200, 160, 60}, true, "selection"},
        {"dark grey on the grey bar", {20, 20, 20}, {200, 160, 60}, {90, 90, 90}, {60, 60, 60}, true, "contrast"},
        {"a bright bar at night", {20, 20, 20}, {200, 160, 60}, {200, 200, 200}, {0, 0, 0}, true, "night background"},
        {"the same bright bar by day", {255, 255, 255}, {0, 0, 0}, {120, 160, 220}, {0, 0, 0}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        auto* layout = new QVBoxLayout(&window);
        auto* list = new QListWidget(&window);
        list->setObjectName(QStringLiteral("Messages"));
        list->setFocusPolicy(Qt::NoFocus);
        list->addItems({QStringLiteral("NAVAREA I WARNING 1"), QStringLiteral("NAVAREA I WARNING 2")});
        QPalette p = list->palette();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(g, QPalette::Base, c.base);
            p.setColor(g, QPalette::Text, c.text);
            p.setColor(g, QPalette::Highlight, c.highlight);
            p.setColor(g, QPalette::HighlightedText, c.highlightedText);
        }
        list->setPalette(p);
        layout->addWidget(list);
        window.show();
        QApplication::processEvents();
        WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.check(&window, "messages", c.night ? "night" : "day", c.night);
        for (const char* check : {"selection", "contrast", "night background"}) {
            // The window's own light grey is not the list's.
            const std::string told = offencesOf(sweep, check, "Messages");
            if (c.check && std::string(c.check) == check)
                EXPECT_NE(told.find("selected"), std::string::npos) << check << ":\n" << sweep.report();
            else
                EXPECT_EQ(told, "") << check;
        }
    }
}

// A diagram of the program's own: a frame, a curve and the hours under it, on a black ground.
class Diagram : public QWidget {
public:
    Diagram(QColor curve, QColor figures, QWidget* parent) : QWidget(parent), m_curve(curve), m_figures(figures) { setMinimumSize(300, 160); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(m_figures);
        p.drawRect(rect().adjusted(30, 10, -10, -20));
        for (int h = 0; h <= 24; h += 6) p.drawText(QPointF(30 + h * 10 - 8, height() - 4), QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_curve, 2));
        QPainterPath curve;
        curve.moveTo(30, 100);
        curve.cubicTo(100, 10, 180, 150, 290, 40);
        p.drawPath(curve);
    }

private:
    QColor m_curve, m_figures;
};

TEST(WindowSweepDrawing, EachColourADiagramDrawsInReadsOnItsGround) {
    struct Case {
        const char* name;
        QColor curve, figures;
        bool offence;
    };
    const Case cases[] = {
        {"a light green curve, grey figures", {60, 200, 60}, {150, 150, 150}, false},
        {"a dark green curve", {0, 70, 0}, {150, 150, 150}, true},
        {"dark grey figures", {60, 200, 60}, {50, 50, 50}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(340, 200);
        auto* layout = new QVBoxLayout(&window);
        auto* diagram = new Diagram(c.curve, c.figures, &window);
        diagram->setObjectName(QStringLiteral("TideCurve"));
        layout->addWidget(diagram);
        window.show();
        QApplication::processEvents();
        WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.check(&window, "tides", "night", true);
        const std::string told = offencesOf(sweep, "contrast");
        if (c.offence)
            EXPECT_NE(told.find("TideCurve"), std::string::npos) << sweep.report();
        else
            EXPECT_EQ(told, "");
    }
}

// A page of settings in a scroll area narrower than its two columns of check boxes shows the right column's
// captions cut at its edge.
TEST(WindowSweepScrolledPage, CaptionsCutAtTheViewsEdgeAreTold) {
    for (const int width : {600, 190}) {
        SCOPED_TRACE(width);
        QWidget window;
        window.resize(width, 160);
        auto* layout = new QVBoxLayout(&window);
        auto* area = new QScrollArea(&window);
        area->setObjectName(QStringLiteral("TabAis"));
        area->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->addWidget(new QCheckBox(QStringLiteral("Alert when lost"), page), 0, 0);
        grid->addWidget(new QCheckBox(QStringLiteral("Show associated as AIS"), page), 0, 1);
        area->setWidget(page);
        layout->addWidget(area);
        window.show();
        QApplication::processEvents();
        WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.check(&window, "settings", "day", false);
        const std::string told = offencesOf(sweep, "cut");
        if (width < 300)
            EXPECT_NE(told.find("Show associated as AIS"), std::string::npos) << sweep.report();
        else
            EXPECT_EQ(told, "");
    }
}

}  // namespace
}  // namespace orveld::testing
