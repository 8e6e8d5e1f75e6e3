#include "chartprogram/mainwindow/WindowClosing.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include "platform/os/detail/MessageBoxWidget.h"

#include <memory>

namespace orveld {
namespace {

// A window that takes Escape itself, as the windows that hide or toggle on it do.
class OwnEscapeWindow final : public QWidget {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) ++escapes;
        else QWidget::keyPressEvent(e);
    }
};

// A line edit that closes its own editing on Escape and keeps the key.
class EditorField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) e->accept();
        else QLineEdit::keyPressEvent(e);
    }
};

class WindowClosingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setObjectName("Form1");
        main.resize(400, 300);
        main.show();
        closing = std::make_unique<WindowClosing>(&main);
    }
    template <class W = QWidget>
    std::unique_ptr<W> tool(const char* name, int width = 300, int height = 200)
    {
        auto w = std::make_unique<W>();
        w->setObjectName(name);
        w->setWindowFlag(Qt::Tool);
        w->resize(width, height);
        return w;
    }
    static void escape(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    static QToolButton* addedButton(QWidget* w)
    {
        return w->findChild<QToolButton*>(QLatin1String(WindowClosing::kCloseButtonName), Qt::FindDirectChildrenOnly);
    }
    QMainWindow main;
    std::unique_ptr<WindowClosing> closing;
};

TEST_F(WindowClosingTest, EscapeClosesAToolWindowButNotTheMainWindowNorTheAlertList)
{
    auto target = tool("ArpaDlg");
    auto* field = new QLineEdit(target.get());
    target->show();
    field->setFocus();
    escape(field);
    EXPECT_FALSE(target->isVisible()) << "a key the field does not take reaches the window, which closes";

    escape(&main);
    EXPECT_TRUE(main.isVisible());

    auto alerts = tool("AlarmList");
    alerts->show();
    escape(alerts.get());
    EXPECT_TRUE(alerts->isVisible()) << "the alert list shows alerts that are on: Escape must not close it";
    // Found 2026-12: the danger list could not be closed at all (no close box, Escape kept it). It is a list
    // to look at, not an alert: Escape closes it, and it has a close button.
    auto dangers = tool("AlarmDlg");
    dangers->show();
    EXPECT_NE(addedButton(dangers.get()), nullptr);
    escape(dangers.get());
    EXPECT_FALSE(dangers->isVisible()) << "the danger list closes with Escape";
    auto kept = tool("Kept");
    kept->setProperty("orveldKeepOnEscape", true);
    kept->show();
    escape(kept.get());
    EXPECT_TRUE(kept->isVisible());
}

TEST_F(WindowClosingTest, AWindowOrChildThatTakesEscapeItselfKeepsItsOwnBehaviour)
{
    auto own = tool<OwnEscapeWindow>("Own");
    own->show();
    escape(own.get());
    EXPECT_EQ(own->escapes, 1);
    // It took the key and stayed: this window is closed all the same, as its close box would close it.
    EXPECT_FALSE(own->isVisible());

    auto editorWindow = tool("WpDlg");
    auto* editor = new EditorField(editorWindow.get());
    editorWindow->show();
    editor->setFocus();
    escape(editor);
    EXPECT_TRUE(editorWindow->isVisible()) << "Escape that ends a cell edit must not close the whole window";

    QDialog dialog;
    auto* ok = new QPushButton("OK", &dialog);
    (void)ok;
    dialog.show();
    escape(&dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(WindowClosingTest, AWindowWithoutItsOwnCloseButtonGetsOneInItsTopRightCorner)
{
    struct Case {
        const char* caption;
        const char* name;
        bool ownButton;
    };
    const Case cases[] = {
        {"OK", "btnOK", true},       {"&Close", "Button1", true},  {"Cancel", "", true},   {"", "ButtonClose", true},
        {"&No", "", true},           {"", "btnNo", true},
        {"Hide", "btnHide", false},  {"Show", "btnShow", false},   {"Lookup", "btnLookup", false},  {"&Yes", "", false},
        {"None", "btnNone", false},
    };
    for (const Case& c : cases) {
        auto w = tool("Dialog");
        auto* b = new QPushButton(QString::fromLatin1(c.caption), w.get());
        b->setObjectName(QString::fromLatin1(c.name));
        EXPECT_EQ(WindowClosing::HasOwnCloseButton(w.get()), c.ownButton) << c.caption << " / " << c.name;
        w->show();
        EXPECT_EQ(addedButton(w.get()) != nullptr, !c.ownButton) << c.caption << " / " << c.name;
    }

    // The program's message boxes answer with their own buttons: a question (Yes, No) gets no button over its text.
    for (const os::MessageButtons buttons : {os::MessageButtons::YesNo, os::MessageButtons::Ok, os::MessageButtons::OkCancel}) {
        const auto box = os::detail::createMessageBox({"WARNING: The chart database (S57) will be unavailable while loading.",
                                                       "", os::MessageIcon::Question, buttons, false});
        box->show();
        EXPECT_EQ(addedButton(box.get()), nullptr) << static_cast<int>(buttons);
        box->hide();
    }

    auto plain = tool("Legend", 300, 200);
    plain->show();
    QToolButton* close = addedButton(plain.get());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry().right(), plain->width() - 1 - 2);
    EXPECT_EQ(close->geometry().top(), 2);
    plain->resize(500, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(close->geometry().right(), plain->width() - 1 - 2) << "the button follows the window's right edge";
    // Shown again, the window gets no second button.
    plain->hide();
    plain->show();
    EXPECT_EQ(plain->findChildren<QToolButton*>(QLatin1String(WindowClosing::kCloseButtonName)).size(), 1);
    close->click();
    EXPECT_FALSE(plain->isVisible());

    // Panels of the bridge display (frameless windows), the main window and popups get none.
    auto panel = tool("pnBrill");
    panel->setWindowFlag(Qt::FramelessWindowHint);
    panel->show();
    EXPECT_EQ(addedButton(panel.get()), nullptr);
    EXPECT_EQ(addedButton(&main), nullptr);
    EXPECT_FALSE(closing->Manages(&main));
}

// The added cross covers no text of the window: a window laid out to its top right corner ("Apply updates..."
// beside a drop-down, a caption set to the right) keeps a strip above its content for it. A caption whose
// text ends short of the corner keeps the layout as it is, and a window without the height for the strip is
// not grown onto what lies below it: its cross moves off the text, as a window placed by hand has it.
TEST_F(WindowClosingTest, TheAddedCrossCoversNoTextOfTheWindow)
{
    enum class Corner { Button, RightCaption, ShortCaption };
    struct Case {
        const char* name;
        Corner corner;
        bool room;           // the window has the height for a strip
        bool stripExpected;
    };
    const Case cases[] = {
        {"a button at the top right", Corner::Button, true, true},
        {"a caption set to the right", Corner::RightCaption, true, true},
        {"a caption that ends at the left", Corner::ShortCaption, true, false},
        {"a window without room", Corner::Button, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = tool("Updates", 500, 200);
        auto* outer = new QVBoxLayout(w.get());
        auto* row = new QHBoxLayout;
        QWidget* corner = nullptr;
        if (c.corner == Corner::Button) {
            row->addWidget(new QComboBox(w.get()), 1);
            auto* apply = new QPushButton(QStringLiteral("Apply updates..."), w.get());
            row->addWidget(apply);
            corner = apply;
        } else {
            auto* caption = new QLabel(QStringLiteral("Export of Database Status"), w.get());
            caption->setAlignment(c.corner == Corner::RightCaption ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            row->addWidget(caption, 1);
            corner = caption;
        }
        outer->addLayout(row);
        if (c.room) outer->addWidget(new QListWidget(w.get()), 1);
        else w->setFixedHeight(outer->totalMinimumSize().height());
        const int top = outer->contentsMargins().top();
        const QSize size = w->size();
        w->show();
        QCoreApplication::processEvents();
        QToolButton* cross = addedButton(w.get());
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(w->size(), size) << "the window keeps its size";
        EXPECT_EQ(outer->contentsMargins().top() > top, c.stripExpected);
        const QRect text = WindowClosing::TextArea(corner);
        const bool covered = QRect(corner->mapTo(w.get(), text.topLeft()), text.size()).intersects(cross->geometry());
        EXPECT_FALSE(covered) << "the text lies under the cross";
        // Resized, the window keeps its strip and the cross stays off the text.
        w->resize(560, w->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(outer->contentsMargins().top() > top, c.stripExpected);
        EXPECT_FALSE(QRect(corner->mapTo(w.get(), text.topLeft()), text.size()).intersects(cross->geometry()));
        if (c.stripExpected) EXPECT_EQ(cross->geometry().topRight(), QPoint(w->width() - 1 - 2, 2)) << "in the corner";
    }

    // A window placed by hand (no layout): the cross stands beside a button in the corner, not over it.
    auto w = tool("Replay", 400, 160);
    auto* start = new QPushButton(QStringLiteral("Show positions"), w.get());
    start->setGeometry(280, 4, 116, 26);
    auto* list = new QListWidget(w.get());
    list->setGeometry(4, 40, 392, 116);
    w->show();
    QCoreApplication::processEvents();
    QToolButton* cross = addedButton(w.get());
    ASSERT_NE(cross, nullptr);
    EXPECT_FALSE(start->geometry().intersects(cross->geometry()));
    EXPECT_EQ(cross->geometry().top(), 2) << "along the top edge";
    EXPECT_EQ(w->size(), QSize(400, 160));
}

}  // namespace
}  // namespace orveld
