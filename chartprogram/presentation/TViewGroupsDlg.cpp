/*
 * Shows the groups as a tree with on/off pictures and carries picture presses over into a stored
 * override set. Showing the window places it, lays out its controls and rebuilds the tree:
 * SelectOverrideSet fills Groups, then AddGroupNode makes the nodes, which keep a group number and
 * a picture index as item data. A press goes from TGroupTree to GroupTreeMouseDown, which changes
 * Groups, redraws the pictures from it and last writes it back through ApplyToOverrideSet. Nothing
 * is written until a set has been loaded, because LoadedSet names the target as well as the
 * source.
 */
#include "chartprogram/presentation/TViewGroupsDlg.h"

#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/ChartSettingsFile.h"
#include "chartprogram/presentation/ClassOverrideSets.h"
#include "chartprogram/presentation/PresentationFont.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QToolTip>

#include <functional>
#include <utility>

namespace orveld {

namespace {

// A node refers to its group by number and not by pointer, so it stays valid when
// BuildViewingGroups fills Groups anew.
constexpr int kNumberRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
// kBlack is both the ink of the pattern and the colour that SetColors looks for when it recolours,
// so the two uses must keep the same value.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The tick of the "on" picture (column, row).
constexpr std::pair<int, int> kTick[] = {
    {13, 6}, {12, 7}, {13, 7}, {7, 8}, {11, 8}, {12, 8}, {13, 8}, {7, 9}, {8, 9}, {10, 9}, {11, 9}, {12, 9},
    {7, 10}, {8, 10}, {9, 10}, {10, 10}, {11, 10}, {8, 11}, {9, 11}, {10, 11}, {9, 12},
};

// Picture 0: an 11 x 11 box with a one-pixel outline in columns 5-15, rows 4-14; picture 1 the same box
// with a tick. Black on a transparent ground.
void drawPattern(TImageList& list) {
    for (int picture = 0; picture < 2; ++picture) {
        for (int i = 5; i <= 15; ++i) {
            list.setPixel(picture, i, 4, kBlack);
            list.setPixel(picture, i, 14, kBlack);
        }
        for (int j = 4; j <= 14; ++j) {
            list.setPixel(picture, 5, j, kBlack);
            list.setPixel(picture, 15, j, kBlack);
        }
    }
    // The tick goes into picture 1 alone. Its pixels lie in columns 7-13 and rows 6-12, clear of
    // the outline.
    for (const auto& [x, y] : kTick) list.setPixel(1, x, y, kBlack);
}

QIcon iconOf(const TImageList& list, int index) {
    QImage image(list.Width(), list.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < list.Height(); ++y)
        for (int x = 0; x < list.Width(); ++x) {
            const std::uint32_t c = list.pixel(index, x, y);
            // The low byte is red, so 0x0000FF comes out as pure red. A masked pixel gets alpha 0
            // and lets the tree's ground show through.
            image.setPixel(x, y, list.isMasked(index, x, y) ? qRgba(0, 0, 0, 0) : qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    return QIcon(QPixmap::fromImage(image));
}

// Takes the same byte order as iconOf: 0xFF8000 gives red 0, green 128 and blue 255.
QColor colourOf(std::uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

// Visits every node in display order: each node followed by its children.
void forEachNode(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& visit) {
    // The walk is held in a std::function because a plain lambda cannot call itself by name. It
    // has no early stop, so a visitor that wants one node must ignore the later ones, as NodeOf
    // does.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        visit(node);
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
}

}  // namespace

// --- the tree --------------------------------------------------------------------------------------------------

TGroupTree::TGroupTree(TViewGroupsDlg* owner) : QTreeWidget(owner), m_owner(owner) {
    // Without tracking, Qt sends moves only while a button is held, and the hint would not follow
    // the pointer.
    setMouseTracking(true);
}

// Asks the style where it puts the decoration of this item, using the view's own option, so that
// the hit test agrees with what is drawn under different styles and fonts. A null item gives an
// empty rectangle, which contains no point.
QRect TGroupTree::pictureRect(QTreeWidgetItem* item) const {
    if (!item) return {};
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    // The style reserves room for the picture only when the option says that there is one.
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.decorationSize = iconSize();
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

void TGroupTree::mousePressEvent(QMouseEvent* event) {
    // The tree selects or expands first; the dialog then switches when the press was on a picture.
    QTreeWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    m_owner->GroupTreeMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TGroupTree::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    m_owner->GroupTreeMouseMove(event->modifiers(), p.x(), p.y());
}

bool TGroupTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The tree has no hints of its own: it shows the window's hint text.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_owner->HintText().isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), m_owner->HintText(), viewport());
        // Returning true keeps the base class from looking for a tool tip on the item itself.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// --- the dialog ------------------------------------------------------------------------------------------------

TViewGroupsDlg::TViewGroupsDlg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("ViewGroupsDlg");
    setAttribute(Qt::WA_AlwaysShowToolTips);   // a floating tool window: hints also while another window is active
    setWindowTitle("Chart viewing groups");
    setFont(PresentationFont(20));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // The window is still hidden here, so Qt holds the resize event back until the first show. By
    // then the controls that layoutControls moves exist.
    resize(331, 486);

    GroupTree = new TGroupTree(this);
    GroupTree->setObjectName("GroupTree");
    GroupTree->setFrameShape(QFrame::NoFrame);
    GroupTree->setHeaderHidden(true);
    GroupTree->setColumnCount(1);
    GroupTree->setIndentation(19);
    GroupTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GroupTree->setSelectionMode(QAbstractItemView::SingleSelection);
    GroupTree->setIconSize(QSize(kPictureWidth, kPictureHeight));

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName("PanelBottom");
    ButtonReset = new QPushButton("Reset", PanelBottom);
    ButtonReset->setObjectName("ButtonReset");
    ButtonClose = new QPushButton("Close", PanelBottom);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    ButtonClose->setAutoDefault(true);
    connect(ButtonReset, &QPushButton::clicked, this, &TViewGroupsDlg::ButtonResetClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TViewGroupsDlg::ButtonCloseClick);

    // Both lists start with the same pattern, so the nodes have usable icons even before the first
    // SetColors.
    drawPattern(GroupImagesX);
    drawPattern(GroupImages);
    detail::registerPresentationForm(detail::PresentationFormKind::ViewGroupsDlg, this);
}

TViewGroupsDlg::~TViewGroupsDlg() { Groups.Clear(); }

void TViewGroupsDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TViewGroupsDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

// Display categories 0 and 1 map straight to sets 0 and 1, and a negative one counts as 0. From 2
// upwards the selected user set decides: category 2 with user set 2 selected gives 3, and with
// neither user set selected it gives 4. User set 1 is tested first and wins if both report
// selected.
int TViewGroupsDlg::currentSetIndex() {
    const PresentationHost& main = presentationHost();
    const int category = main.ChartDisplayCategory();
    if (category < 2) return category == 1 ? 1 : 0;
    if (main.UserSet1Selected()) return 2;
    if (main.UserSet2Selected()) return 3;
    return 4;
}

void TViewGroupsDlg::FormShow() {
    const PresentationHost& main = presentationHost();
    if (main.MainWindowExists()) {
        // At the bottom of the main window, right up against the left side of its data panel.
        move(main.MainPanelLeft() - width(), main.MainWindowHeight() - height());
    }
    layoutControls();
    RebuildTree();
}

void TViewGroupsDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

// The bottom panel 30 pixels high with Reset at its left and Close at its right; the tree fills the rest.
void TViewGroupsDlg::layoutControls() {
    // At the starting size of 331 x 486 the panel begins at row 456 and Close at column 248, which
    // leaves 8 pixels free at its right.
    PanelBottom->setGeometry(0, height() - 30, width(), 30);
    ButtonReset->setGeometry(0, 2, 75, 28);
    ButtonClose->setGeometry(width() - 83, 2, 75, 28);
    GroupTree->setGeometry(0, 0, width(), height() - 30);
}

void TViewGroupsDlg::FormHide() {
    // This runs inside a Qt event handler, and Qt does not support exceptions passing through its
    // event loop, so a failure ends here.
    try {
        PresentationHost& main = presentationHost();
        if (main.MainWindowExists() && main.ChartMoreDown()) main.ReleaseChartMore();
    } catch (...) {
    }
}

// Closing just hides the window, as it is not set to delete itself on close. FormHide then runs
// through hideEvent, and Groups and LoadedSet are kept for the next show.
void TViewGroupsDlg::ButtonCloseClick() { close(); }

void TViewGroupsDlg::ButtonResetClick() {
    // The number -1 addresses the group it is called on, here the root, and so takes in the whole
    // tree.
    Groups.SwitchOn(-1);
    RefreshGroupImages();
    ApplyToOverrideSet();
    GroupTree->viewport()->update();
}

void TViewGroupsDlg::SelectOverrideSet() {
    try {
        if (!presentationHost().MainWindowExists()) return;
        const int index = currentSetIndex();
        // An equal index leaves Groups as it is, with the switches made so far. If set 1 is loaded
        // and the user changes to user set 1, the index becomes 2 and the tree data is built
        // again.
        if (index < 0 || index >= kClassOverrideSetCount || index == LoadedSet) return;
        LoadedSet = index;
        BuildViewingGroups(ClassOverrideSets()[static_cast<std::size_t>(index)], Groups);
    } catch (...) {
    }
}

void TViewGroupsDlg::RebuildTree() {
    if (!presentationHost().MainWindowExists() || !GroupTree) return;
    GroupTree->setUpdatesEnabled(false);
    try {
        // clear() deletes the nodes, so the pointer has to go first. Otherwise a new node at the
        // same address would pass for the one already hinted, and its hint would not be fetched.
        HintNode = nullptr;
        GroupTree->clear();
        SelectOverrideSet();
        // The root itself gets no node; its sub-groups become the top level.
        for (const TMapViewingGroup& group : Groups.SubGroups) AddGroupNode(nullptr, group);
    } catch (...) {
    }
    // Stands after the catch so that a failed rebuild cannot leave the tree without repainting.
    GroupTree->setUpdatesEnabled(true);
}

void TViewGroupsDlg::AddGroupNode(QTreeWidgetItem* parent, const TMapViewingGroup& group) {
    // The exception is caught per node: a group that fails loses the rest of its own sub-tree,
    // while its siblings are still added.
    try {
        // The constructor argument attaches the node, and from then on the tree owns it.
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(GroupTree);
        node->setText(0, os::toQString(group.Name));
        node->setData(0, kNumberRole, group.Number);
        setNodePicture(node, group.IsOn(-1) ? 1 : 0);
        for (const TMapViewingGroup& sub : group.SubGroups) AddGroupNode(node, sub);
        // The top nodes open one level; deeper nodes stay closed.
        if (!parent) node->setExpanded(true);
    } catch (...) {
    }
}

// The index is stored beside the icon because it cannot be read back from a QIcon.
// GroupTreeMouseDown and updateIcons rely on it, so a new picture should be set through here.
void TViewGroupsDlg::setNodePicture(QTreeWidgetItem* node, int picture) {
    node->setData(0, kPictureRole, picture);
    node->setIcon(0, iconOf(GroupImages, picture));
}

void TViewGroupsDlg::updateIcons() {
    if (!GroupTree) return;
    // Two icons are made once and shared by the nodes. The stored indices stay as they are, since
    // a change of colours does not change what is on.
    const QIcon icons[2] = {iconOf(GroupImages, 0), iconOf(GroupImages, 1)};
    forEachNode(GroupTree, [&](QTreeWidgetItem* node) { node->setIcon(0, icons[NodePicture(node) == 1 ? 1 : 0]); });
}

void TViewGroupsDlg::RefreshGroupImages() {
    if (!GroupTree) return;
    GroupTree->setUpdatesEnabled(false);
    try {
        // The main window may have picked another set since the last call, so Groups is brought up
        // to date before it is asked. The nodes are kept and matched by number, which relies on
        // the sets sharing the same group numbers.
        SelectOverrideSet();
        forEachNode(GroupTree, [this](QTreeWidgetItem* node) { setNodePicture(node, Groups.IsOn(NodeNumber(node)) ? 1 : 0); });
    } catch (...) {
    }
    GroupTree->setUpdatesEnabled(true);
}

void TViewGroupsDlg::ApplyToOverrideSet() {
    try {
        PresentationHost& main = presentationHost();
        // The target is the set that Groups was built from, not a fresh look at the selection, so
        // changes go back where they came from. LoadedSet is still -1 when nothing has been
        // loaded.
        if (!main.MainWindowExists() || LoadedSet < 0 || LoadedSet >= kClassOverrideSetCount) return;
        Groups.WriteChanges(ClassOverrideSets()[static_cast<std::size_t>(LoadedSet)]);
        ChartSettingsChanged = true;
        // The set is written before the main window is told, so that what it hands on already
        // holds the change.
        main.SetClassOverridesPending();
        main.SetChartSettingsDelay(2);
    } catch (...) {
    }
}

void TViewGroupsDlg::GroupTreeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    try {
        if (button == Qt::RightButton) return;
        QTreeWidgetItem* node = GroupTree->itemAt(x, y);
        // A press beside the picture has done its work in the tree, as selection or expansion, and
        // switches nothing.
        if (!node || !GroupTree->pictureRect(node).contains(x, y)) return;
        // The picture shown decides, not a fresh test.
        if (NodePicture(node) == 1) Groups.SwitchOff(NodeNumber(node));
        else Groups.SwitchOn(NodeNumber(node));
        // One switch takes in a whole sub-tree, so the pictures of all nodes are worked out again
        // and not just the pressed one's.
        RefreshGroupImages();
        ApplyToOverrideSet();
        GroupTree->viewport()->update();
    } catch (...) {
    }
}

void TViewGroupsDlg::GroupTreeMouseMove(Qt::KeyboardModifiers, int x, int y) {
    try {
        QTreeWidgetItem* node = GroupTree->itemAt(x, y);
        // While the pointer stays on one node the hint is kept, which saves fetching it with every
        // move.
        if (!node || node == HintNode) return;
        QToolTip::hideText();
        if (!GroupTree->visualItemRect(node).contains(x, y)) return;   // the indent or the expand button
        // Set only once the pointer is on the item proper. A move from the indent on to the text
        // of the same node therefore still fetches the hint.
        HintNode = node;
        m_hint = os::toQString(Groups.GetHint(NodeNumber(node)));
    } catch (...) {
    }
}

void TViewGroupsDlg::SetColors(const std::uint32_t& background, const std::uint32_t& text) {
    try {
        QPalette palette = GroupTree->palette();
        palette.setColor(QPalette::Base, colourOf(background));
        palette.setColor(QPalette::Window, colourOf(background));
        palette.setColor(QPalette::Text, colourOf(text));
        GroupTree->setPalette(palette);
        // The two lists pair up by position: black becomes the text colour and white the
        // background.
        const std::vector<std::uint32_t> from = {kBlack, kWhite};
        const std::vector<std::uint32_t> to = {text, background};
        // Recolouring starts from the untouched pattern. Were GroupImages its own source, the
        // black would be gone after the first call and the next one would find nothing to replace.
        for (int picture = 0; picture < 2; ++picture) RecolourImageListImage(&GroupImagesX, picture, from, picture, &GroupImages, to);
        // The icons hold copies of the pixels, so the nodes show the old colours until they get
        // new ones.
        updateIcons();
        GroupTree->viewport()->update();
    } catch (...) {
    }
}

QTreeWidgetItem* TViewGroupsDlg::NodeOf(std::int32_t number) const {
    QTreeWidgetItem* found = nullptr;
    forEachNode(GroupTree, [&](QTreeWidgetItem* node) {
        // If a number occurs twice, the first node in display order wins.
        if (!found && NodeNumber(node) == number) found = node;
    });
    return found;
}

TViewGroupsDlg* ViewGroupsDlg() {
    // The cast is unchecked, so nothing but a TViewGroupsDlg may be registered under this kind.
    return static_cast<TViewGroupsDlg*>(detail::presentationForm(detail::PresentationFormKind::ViewGroupsDlg));
}

// A node without a stored index reads as 0, which is off.
int TViewGroupsDlg::NodePicture(const QTreeWidgetItem* node) { return node ? node->data(0, kPictureRole).toInt() : -1; }

std::int32_t TViewGroupsDlg::NodeNumber(const QTreeWidgetItem* node) {
    // Test for a null node before using the result to switch, because SwitchOn and SwitchOff would
    // take -1 as a group number.
    return node ? node->data(0, kNumberRole).toInt() : -1;
}

}  // namespace orveld
