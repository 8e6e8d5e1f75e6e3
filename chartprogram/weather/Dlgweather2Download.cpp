// TWeatherDlg2's data pages beyond the forecast list: the details of a forecast, the request set-up with its
// download area, the save-request page, the request under way (DLTimer), the reply files, the completion,
// the subscription and the connection settings. The rules live in WeatherRequestSetup, WeatherDownloadArea,
// WeatherRequestProgress and WeatherConnectionPage.
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/presentation/LegendFormat.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherConnectionPage.h"
#include "chartprogram/weather/WeatherFileList.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherRequestProgress.h"
#include "chartprogram/weather/WeatherRequestSetup.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "platform/geodesy/CoordText.h"
#include "platform/geodesy/Geodesy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace orveld {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string shortDate(double t) { return ShortDateText(t).toStdString(); }
std::string longDate(double t)
{
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(t));
    return QLocale().toString(d, QLocale::LongFormat).toStdString();
}
QColor colourOf(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Colours a label as a warning or as normal text and notes the choice in its "warning" property.
// colourWarningLabels reads that property to paint the label again without knowing why it was a
// warning.
void paintLabel(QLabel* label, bool warning)
{
    const UiColourSet& set = UiColourScheme();
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colourOf(warning ? set.StatePairs[1].Text : set.sys(SysColour::WindowText)));
    label->setPalette(p);
    label->setProperty("warning", warning);
}

// Returns the widget it was given, with its own type, so a widget can be created, named and stored
// in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
QPushButton* button(QWidget* parent, const char* name, const char* text) { return named(new QPushButton(QString::fromLatin1(text), parent), name); }
QLabel* label(QWidget* parent, const char* name, const char* text = "") { return named(new QLabel(QString::fromLatin1(text), parent), name); }

// Builds a tree that lists folders and shows the name column alone. ChosenFolder and ChooseFolder
// cast the view's model to QFileSystemModel, so the views given to them must come from here.
QTreeView* folderChooser(QWidget* parent, const char* name)
{
    auto* view = named(new QTreeView(parent), name);
    // A view does not own its model; making the view the parent ties their lifetimes together.
    auto* model = new QFileSystemModel(view);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QStringLiteral("/"));
    view->setModel(model);
    for (int c = 1; c < model->columnCount(); ++c) view->hideColumn(c);
    view->setHeaderHidden(true);
    return view;
}

// The page's buttons in a column on its right.
void buttonColumn(QBoxLayout* page, std::initializer_list<QPushButton*> buttons)
{
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons) column->addWidget(b);
    // The stretch takes the spare height, which keeps the buttons at the top instead of spreading
    // them out.
    column->addStretch();
    page->addLayout(column);
}

// An empty selection reads as 0, so 0 cannot serve as the id of a real model. Callers that must
// tell "nothing chosen" apart check currentIndex themselves.
std::int32_t currentId(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }

}  // namespace

// ---- building --------------------------------------------------------------------------------------------

void TWeatherDlg2::buildDetailsPage()
{
    // The tab is looked up by object name, so it has to exist before this runs. The value labels
    // start empty and are filled by ShowForecastDetails.
    TabDataDetails = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataDetails"));
    auto* layout = new QHBoxLayout(TabDataDetails);
    WDDgbDetails = named(new QGroupBox(TabDataDetails), "WDDgbDetails");
    auto* grid = new QGridLayout(WDDgbDetails);
    WDDlblModelCap = label(WDDgbDetails, "WDDlblModelCap", "Model:");
    WDDlblModel = label(WDDgbDetails, "WDDlblModel");
    WDDlblDescription = label(WDDgbDetails, "WDDlblDescription");
    WDDlblPeriodCap = label(WDDgbDetails, "WDDlblPeriodCap", "Period:");
    WDDlblPeriod = label(WDDgbDetails, "WDDlblPeriod");
    WDDlblCycloneCap = label(WDDgbDetails, "WDDlblCycloneCap", "Cyclones:");
    WDDlblCyclone = label(WDDgbDetails, "WDDlblCyclone");
    WDDlblParamsCap = label(WDDgbDetails, "WDDlblParamsCap", "Parameters:");
    WDDlblParams = label(WDDgbDetails, "WDDlblParams");
    // This label holds a list of names of any length, and also the sentence shown when there is no
    // forecast to describe.
    WDDlblParams->setWordWrap(true);
    WDDlblAreaCap = label(WDDgbDetails, "WDDlblAreaCap", "Area:");
    WDDlblNorth = label(WDDgbDetails, "WDDlblNorth");
    WDDlblSouth = label(WDDgbDetails, "WDDlblSouth");
    WDDlblWest = label(WDDgbDetails, "WDDlblWest");
    WDDlblEast = label(WDDgbDetails, "WDDlblEast");
    grid->addWidget(WDDlblModelCap, 0, 0);
    grid->addWidget(WDDlblModel, 0, 1);
    grid->addWidget(WDDlblDescription, 0, 2, 1, 2);
    grid->addWidget(WDDlblPeriodCap, 1, 0);
    grid->addWidget(WDDlblPeriod, 1, 1, 1, 3);
    grid->addWidget(WDDlblCycloneCap, 2, 0);
    grid->addWidget(WDDlblCyclone, 2, 1, 1, 3);
    grid->addWidget(WDDlblParamsCap, 3, 0);
    grid->addWidget(WDDlblParams, 3, 1, 1, 3);
    grid->addWidget(WDDlblAreaCap, 4, 0);
    grid->addWidget(WDDlblNorth, 4, 1);
    grid->addWidget(WDDlblSouth, 4, 2);
    grid->addWidget(WDDlblWest, 5, 1);
    grid->addWidget(WDDlblEast, 5, 2);
    layout->addWidget(WDDgbDetails, 1);
    WDDbtnBack = button(TabDataDetails, "WDDbtnBack", "Back");
    buttonColumn(layout, {WDDbtnBack});
    connect(WDDbtnBack, &QPushButton::clicked, this, [this] { WDDbtnBackClick(); });
    // These two buttons belong to the list page and are created by buildFileListPage, which must
    // have run already.
    connect(WDLbtnSelInfo, &QPushButton::clicked, this, [this] { WDLbtnSelInfoClick(); });
    connect(WDLbtnCurInfo, &QPushButton::clicked, this, [this] { WDLbtnCurInfoClick(); });
}

void TWeatherDlg2::buildDownloadPages()
{
    // Request set-up.
    TabDataSetupReq = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataSetupReq"));
    {
        auto* layout = new QHBoxLayout(TabDataSetupReq);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* left = new QGridLayout;
        WDScmbModel = named(new QComboBox(TabDataSetupReq), "WDScmbModel");
        WDSlblDescription = label(TabDataSetupReq, "WDSlblDescription");
        WDSlblDescription->setWordWrap(true);
        WDSlblParams = label(TabDataSetupReq, "WDSlblParams", "Select Parameters");
        WDSclbParams = named(new QListWidget(TabDataSetupReq), "WDSclbParams");
        WDSlblPeriod = label(TabDataSetupReq, "WDSlblPeriod", "Period:");
        WDScmbPeriod = named(new QComboBox(TabDataSetupReq), "WDScmbPeriod");
        WDSlblTimeStep = label(TabDataSetupReq, "WDSlblTimeStep", "Resolution:");
        WDScmbTimeStep = named(new QComboBox(TabDataSetupReq), "WDScmbTimeStep");
        WDSchbCyclones = named(new QCheckBox(QStringLiteral("Include Cyclones"), TabDataSetupReq), "WDSchbCyclones");
        WDSlblEstSize = label(TabDataSetupReq, "WDSlblEstSize");
        // Its hints are longer than the column ("Zoom out to a minimum of 1:500 000 to download weather data"):
        // shown whole on two lines rather than cut.
        WDSlblEstSize->setWordWrap(true);
        // The page is 308 pixels high at every screen size: the choices of the request stand in the left
        // column under the parameter list (which takes the height left), so that the area panel and the
        // hint below it have their whole height in the middle one.
        left->addWidget(label(TabDataSetupReq, "WDSlblModel", "Model:"), 0, 0);
        left->addWidget(WDScmbModel, 0, 1);
        left->addWidget(WDSlblDescription, 1, 0, 1, 2);
        left->addWidget(WDSlblParams, 2, 0, 1, 2);
        left->addWidget(WDSclbParams, 3, 0, 1, 2);
        left->addWidget(WDSlblPeriod, 4, 0);
        left->addWidget(WDScmbPeriod, 4, 1);
        left->addWidget(WDSlblTimeStep, 5, 0);
        left->addWidget(WDScmbTimeStep, 5, 1);
        left->addWidget(WDSchbCyclones, 6, 0, 1, 2);
        // The lists take the width the captions leave ("Subscription" whole in the model list).
        left->setColumnStretch(1, 1);
        left->setRowStretch(3, 1);
        layout->addLayout(left, 2);
        auto* middle = new QVBoxLayout;
        WDSpnlArea = named(new QGroupBox(QStringLiteral("Area (Screen)"), TabDataSetupReq), "WDSpnlArea");
        auto* area = new QGridLayout(WDSpnlArea);
        // The page is narrow for three columns of controls: tight margins leave the limits their width.
        area->setContentsMargins(4, 4, 4, 4);
        area->setHorizontalSpacing(4);
        WDSlblCovNorth = label(WDSpnlArea, "WDSlblCovNorth");
        WDSlblCovSouth = label(WDSpnlArea, "WDSlblCovSouth");
        WDSlblCovWest = label(WDSpnlArea, "WDSlblCovWest");
        WDSlblCovEast = label(WDSpnlArea, "WDSlblCovEast");
        WDSlblAreaDegrees = label(WDSpnlArea, "WDSlblAreaDegrees");
        WDSbtnMapCoverage = button(WDSpnlArea, "WDSbtnMapCoverage", "Select on Map");
        for (QLabel* l : {WDSlblCovNorth, WDSlblCovSouth}) l->setAlignment(Qt::AlignCenter);
        WDSlblCovWest->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        WDSlblCovEast->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // North and south span the panel, so the west and east limits have its whole width between them.
        area->addWidget(WDSlblCovNorth, 0, 0, 1, 2);
        area->addWidget(WDSlblCovWest, 1, 0);
        area->addWidget(WDSlblCovEast, 1, 1);
        area->addWidget(WDSlblCovSouth, 2, 0, 1, 2);
        area->addWidget(WDSlblAreaDegrees, 3, 0, 1, 2);
        area->addWidget(WDSbtnMapCoverage, 4, 0, 1, 2);
        middle->addWidget(WDSpnlArea);
        middle->addWidget(WDSlblEstSize);
        middle->addStretch();
        layout->addLayout(middle, 2);
        WDSbtnStart = button(TabDataSetupReq, "WDSbtnStart", "Start Download");
        WDSbtnShowSub = button(TabDataSetupReq, "WDSbtnShowSub", "Show Subscription");
        WDSbtnConfig = button(TabDataSetupReq, "WDSbtnConfig", "Configure Connection");
        WDSbtnBack = button(TabDataSetupReq, "WDSbtnBack", "Back");
        buttonColumn(layout, {WDSbtnStart, WDSbtnShowSub, WDSbtnConfig, WDSbtnBack});
        // activated reports a choice made by the user and not setCurrentIndex. Code that restores
        // a choice therefore calls the handler itself, as InitRequestSetupPage does.
        connect(WDScmbModel, &QComboBox::activated, this, [this] { WDScmbModelClick(); });
        // itemChanged also fires when the program ticks an item. m_pageUpdating holds the handler
        // back while the list is being filled or restored, when the page is not yet consistent.
        connect(WDSclbParams, &QListWidget::itemChanged, this, [this] {
            if (!m_pageUpdating) WDSclbParamsClickCheck();
        });
        connect(WDScmbPeriod, &QComboBox::activated, this, [this] { WDScmbPeriodChange(); });
        connect(WDScmbTimeStep, &QComboBox::activated, this, [this] { WDScmbTimeStepChange(); });
        // clicked stays silent on setChecked, so resetting the box in InitRequestSetupPage does
        // not trigger an estimate.
        connect(WDSchbCyclones, &QCheckBox::clicked, this, [this] { WDSchbCyclonesClick(); });
        connect(WDSbtnMapCoverage, &QPushButton::clicked, this, [this] { WDSbtnMapCoverageClick(); });
        connect(WDSbtnStart, &QPushButton::clicked, this, [this] { WDSbtnStartClick(); });
        connect(WDSbtnBack, &QPushButton::clicked, this, [this] { WDSbtnBackClick(); });
        connect(WDSbtnShowSub, &QPushButton::clicked, this, [this] { WDSbtnShowSubClick(); });
        connect(WDSbtnConfig, &QPushButton::clicked, this, [this] { WDSbtnConfigClick(); });
    }
    // Save request.
    TabDataSaveReq = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataSaveReq"));
    {
        auto* layout = new QHBoxLayout(TabDataSaveReq);
        auto* left = new QVBoxLayout;
        left->addWidget(label(TabDataSaveReq, "WDSVlblCaption", "Select the folder to save the request file in:"));
        WDSVaxdDirectory = folderChooser(TabDataSaveReq, "WDSVaxdDirectory");
        left->addWidget(WDSVaxdDirectory, 1);
        layout->addLayout(left, 1);
        WDSVbtnSelect = button(TabDataSaveReq, "WDSVbtnSelect", "Select");
        WDSVbtnCancel = button(TabDataSaveReq, "WDSVbtnCancel", "Cancel");
        buttonColumn(layout, {WDSVbtnSelect, WDSVbtnCancel});
        connect(WDSVbtnSelect, &QPushButton::clicked, this, [this] { WDSVbtnSelectClick(); });
        connect(WDSVbtnCancel, &QPushButton::clicked, this, [this] { WDSVbtnCancelClick(); });
    }
    // Request under way.
    TabDataReqActive = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataReqActive"));
    {
        auto* layout = new QHBoxLayout(TabDataReqActive);
        auto* left = new QVBoxLayout;
        auto* top = new QHBoxLayout;
        WDAlblCaption = label(TabDataReqActive, "WDAlblCaption");
        WDAlblCaption->setWordWrap(true);
        WDAldsTimerActive = label(TabDataReqActive, "WDAldsTimerActive");
        // A fixed width keeps the caption beside it from shifting as the turning character
        // changes.
        WDAldsTimerActive->setFixedWidth(24);
        // Stays hidden until the first poll in DLTimerTimer shows it.
        WDAldsTimerActive->hide();
        top->addWidget(WDAlblCaption, 1);
        top->addWidget(WDAldsTimerActive);
        left->addLayout(top);
        WDAprbProgress = named(new QProgressBar(TabDataReqActive), "WDAprbProgress");
        // Matches the limits to which the percentages are clamped wherever the bar is set.
        WDAprbProgress->setRange(0, 100);
        left->addWidget(WDAprbProgress);
        WDAlblReqFileInfo = label(TabDataReqActive, "WDAlblReqFileInfo");
        WDAlblInstructions = label(TabDataReqActive, "WDAlblInstructions");
        for (QLabel* l : {WDAlblReqFileInfo, WDAlblInstructions}) {
            l->setWordWrap(true);
            left->addWidget(l);
        }
        left->addStretch();
        layout->addLayout(left, 1);
        WDAbtnLoadContinue = button(TabDataReqActive, "WDAbtnLoadContinue", "Continue Download");
        WDAbtnCancel = button(TabDataReqActive, "WDAbtnCancel", "Cancel Download");
        buttonColumn(layout, {WDAbtnLoadContinue, WDAbtnCancel});
        // Other methods stop this timer without a null check, HideDataPage among them, so the page
        // must be built before they are called.
        DLTimer = new QTimer(this);
        DLTimer->setObjectName(QStringLiteral("DLTimer"));
        // Half a second between polls. DLTimerTimer stops the timer on entry and starts it again
        // when the outcome asks for it, so this is the pause after a poll rather than a fixed
        // beat.
        DLTimer->setInterval(500);
        connect(DLTimer, &QTimer::timeout, this, [this] { DLTimerTimer(); });
        connect(WDAbtnLoadContinue, &QPushButton::clicked, this, [this] { WDAbtnLoadContinueClick(); });
        connect(WDAbtnCancel, &QPushButton::clicked, this, [this] { WDAbtnCancelClick(); });
    }
    // Reply files.
    TabDataLoadResponse = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataLoadResponse"));
    {
        auto* layout = new QHBoxLayout(TabDataLoadResponse);
        WDLRaxdDirectory = folderChooser(TabDataLoadResponse, "WDLRaxdDirectory");
        WDLRlsbFiles = named(new QListWidget(TabDataLoadResponse), "WDLRlsbFiles");
        WDLRlsbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
        layout->addWidget(WDLRaxdDirectory, 1);
        layout->addWidget(WDLRlsbFiles, 1);
        WDLRbtnSelect = button(TabDataLoadResponse, "WDLRbtnSelect", "Select");
        WDLRbtnCancel = button(TabDataLoadResponse, "WDLRbtnCancel", "Cancel");
        buttonColumn(layout, {WDLRbtnSelect, WDLRbtnCancel});
        // The selection model exists because folderChooser has already set the model. Setting
        // another model later would replace the selection model and lose this connection.
        connect(WDLRaxdDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { WDLRaxdDirectoryChange(); });
        connect(WDLRbtnSelect, &QPushButton::clicked, this, [this] { WDLRbtnSelectClick(); });
        connect(WDLRbtnCancel, &QPushButton::clicked, this, [this] { WDLRbtnCancelClick(); });
    }
    // Completion.
    TabDataReqComplete = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataReqComplete"));
    {
        auto* layout = new QHBoxLayout(TabDataReqComplete);
        auto* left = new QVBoxLayout;
        WDRClblCaption = label(TabDataReqComplete, "WDRClblCaption", "Download Complete");
        WDRClblFilesCaption = label(TabDataReqComplete, "WDRClblFilesCaption");
        WDRClblFilesCaption->setWordWrap(true);
        // Two lines are enough for what ShowRequestComplete displays: it uses the first two lines
        // of the completion text and hides a label that has none.
        WDRClblFile1 = label(TabDataReqComplete, "WDRClblFile1");
        WDRClblFile2 = label(TabDataReqComplete, "WDRClblFile2");
        for (QLabel* l : {WDRClblCaption, WDRClblFilesCaption, WDRClblFile1, WDRClblFile2}) left->addWidget(l);
        left->addStretch();
        layout->addLayout(left, 1);
        WDRCbtnLoadReturn = button(TabDataReqComplete, "WDRCbtnLoadReturn", "Load and Return");
        WDRCbtnReturn = button(TabDataReqComplete, "WDRCbtnReturn", "Return");
        buttonColumn(layout, {WDRCbtnLoadReturn, WDRCbtnReturn});
        connect(WDRCbtnLoadReturn, &QPushButton::clicked, this, [this] { WDRCbtnLoadReturnClick(); });
        connect(WDRCbtnReturn, &QPushButton::clicked, this, [this] { WDRCbtnReturnClick(); });
    }
    // Subscription.
    TabDataSubscription = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataSubscription"));
    {
        auto* layout = new QHBoxLayout(TabDataSubscription);
        WDSSmemSub = named(new QPlainTextEdit(TabDataSubscription), "WDSSmemSub");
        WDSSmemSub->setReadOnly(true);
        WDSSmemSub->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(WDSSmemSub, 1);
        WDSSbtnBack = button(TabDataSubscription, "WDSSbtnBack", "Back");
        buttonColumn(layout, {WDSSbtnBack});
        // Returning to the set-up page goes through InitRequestSetupPage, so its choices come from
        // the last saved request and not from what was on the page before.
        connect(WDSSbtnBack, &QPushButton::clicked, this, [this] {
            showDataSubPage(TabDataSetupReq);
            InitRequestSetupPage();
        });
    }
    // Connection.
    TabDataConfig = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataConfig"));
    {
        auto* layout = new QHBoxLayout(TabDataConfig);
        auto* stack = new QGridLayout;
        WDClblUnsupported =
            label(TabDataConfig, "WDClblUnsupported", kConnectionUnsupportedText);
        WDClblUnsupported->setWordWrap(true);
        WDCpnlCommon = named(new QWidget(TabDataConfig), "WDCpnlCommon");
        auto* common = new QGridLayout(WDCpnlCommon);
        common->setContentsMargins(0, 0, 0, 0);
        // Creates a titled group of radio buttons and stores them through out, which must have
        // room for as many buttons as there are texts. A button's position is its meaning:
        // ShowConnectionConfig and WDCbtnSaveClick use it as the protocol, region or proxy number,
        // so reordering the texts changes what is stored.
        auto radioGroup = [this](QWidget* parent, const char* name, const char* title, std::initializer_list<const char*> texts, QRadioButton** out,
                                 auto onClick) {
            auto* box = named(new QGroupBox(QString::fromLatin1(title), parent), name);
            auto* l = new QVBoxLayout(box);
            auto* group = new QButtonGroup(box);
            int i = 0;
            for (const char* t : texts) {
                out[i] = new QRadioButton(QString::fromLatin1(t), box);
                group->addButton(out[i], i);
                l->addWidget(out[i]);
                ++i;
            }
            // idClicked answers to the user's clicks alone. Checking a button from code does not
            // run onClick, which is why ShowConnectionConfig sets the visibility of the panels
            // itself.
            connect(group, &QButtonGroup::idClicked, this, onClick);
            return box;
        };
        common->addWidget(radioGroup(WDCpnlCommon, "WDCrgpProtocol", "Communication Type", {"Internet", "E-Mail"}, WDCrgpProtocol.data(),
                                     [this] { WDCrgpProtocolClick(); }),
                          0, 0);
        // The region has no panel depending on it, so its click handler does nothing; the choice
        // is read on saving.
        common->addWidget(radioGroup(WDCpnlCommon, "WDCrgpHost", "Connect To Server", {"Europe", "Americas", "Asia"}, WDCrgpHost.data(), [] {}), 0, 1);
        WDCledTimeout = named(new QLineEdit(WDCpnlCommon), "WDCledTimeout");
        WDCledAttSize = named(new QLineEdit(WDCpnlCommon), "WDCledAttSize");
        common->addWidget(new QLabel(QStringLiteral("Connection Timeout  (s)"), WDCpnlCommon), 1, 0);
        common->addWidget(WDCledTimeout, 1, 1);
        common->addWidget(new QLabel(QStringLiteral("Max Attachment Size (kb)"), WDCpnlCommon), 2, 0);
        common->addWidget(WDCledAttSize, 2, 1);
        WDCpnlHTTP = named(new QWidget(TabDataConfig), "WDCpnlHTTP");
        auto* http = new QGridLayout(WDCpnlHTTP);
        http->setContentsMargins(0, 0, 0, 0);
        http->addWidget(radioGroup(WDCpnlHTTP, "WDCrgpProxyType", "HTTP Proxy Server", {"Auto", "Direct", "Manual"}, WDCrgpProxyType.data(),
                                   [this] { WDCrgpProxyTypeClick(); }),
                        0, 0, 2, 1);
        // The panels are nested: the login fields lie in the manual panel, and that one in the
        // HTTP panel. Hiding an outer panel takes the inner ones off the screen without changing
        // their own hidden state, which WDCbtnSaveClick has to allow for.
        WDCpnlHTTPManual = named(new QWidget(WDCpnlHTTP), "WDCpnlHTTPManual");
        auto* manual = new QGridLayout(WDCpnlHTTPManual);
        manual->setContentsMargins(0, 0, 0, 0);
        WDCledProxyServer = named(new QLineEdit(WDCpnlHTTPManual), "WDCledProxyServer");
        WDCledProxyPort = named(new QLineEdit(WDCpnlHTTPManual), "WDCledProxyPort");
        WDCchbProxyManual = named(new QCheckBox(QStringLiteral("Manual Login"), WDCpnlHTTPManual), "WDCchbProxyManual");
        manual->addWidget(new QLabel(QStringLiteral("Proxy Server"), WDCpnlHTTPManual), 0, 0);
        manual->addWidget(WDCledProxyServer, 0, 1);
        manual->addWidget(new QLabel(QStringLiteral("Proxy Port"), WDCpnlHTTPManual), 1, 0);
        manual->addWidget(WDCledProxyPort, 1, 1);
        manual->addWidget(WDCchbProxyManual, 2, 0, 1, 2);
        WDCpnlHTTPManualBasic = named(new QWidget(WDCpnlHTTPManual), "WDCpnlHTTPManualBasic");
        auto* basic = new QGridLayout(WDCpnlHTTPManualBasic);
        basic->setContentsMargins(0, 0, 0, 0);
        WDCledProxyUser = named(new QLineEdit(WDCpnlHTTPManualBasic), "WDCledProxyUser");
        WDCledProxyPassword = named(new QLineEdit(WDCpnlHTTPManualBasic), "WDCledProxyPassword");
        WDCledProxyPassword->setEchoMode(QLineEdit::Password);
        basic->addWidget(new QLabel(QStringLiteral("Proxy User"), WDCpnlHTTPManualBasic), 0, 0);
        basic->addWidget(WDCledProxyUser, 0, 1);
        basic->addWidget(new QLabel(QStringLiteral("Password"), WDCpnlHTTPManualBasic), 1, 0);
        basic->addWidget(WDCledProxyPassword, 1, 1);
        manual->addWidget(WDCpnlHTTPManualBasic, 3, 0, 1, 2);
        http->addWidget(WDCpnlHTTPManual, 0, 1);
        // The label covers the same cells as the two panels added below, so it must not be shown
        // together with them. ShowConnectionConfig keeps them apart.
        stack->addWidget(WDClblUnsupported, 0, 0, 2, 1);
        stack->addWidget(WDCpnlCommon, 0, 0);
        stack->addWidget(WDCpnlHTTP, 1, 0);
        layout->addLayout(stack, 1);
        WDCbtnSave = button(TabDataConfig, "WDCbtnSave", "Save Config");
        WDCbtnBack = button(TabDataConfig, "WDCbtnBack", "Back");
        buttonColumn(layout, {WDCbtnSave, WDCbtnBack});
        connect(WDCchbProxyManual, &QCheckBox::clicked, this, [this] { WDCchbProxyManualClick(); });
        connect(WDCbtnSave, &QPushButton::clicked, this, [this] { WDCbtnSaveClick(); });
        connect(WDCbtnBack, &QPushButton::clicked, this, [this] { WDCbtnBackClick(); });
    }
    // The button is part of the list page, so buildFileListPage has to run before this method.
    connect(WDLbtnDownload, &QPushButton::clicked, this, [this] { WDLbtnDownloadClick(); });
}

// ---- helpers -----------------------------------------------------------------------------------------------

void TWeatherDlg2::showDataSubPage(QWidget* page) { PageControlData->setCurrentWidget(page); }

// Hiding changes the frames' state; the redraw request is what takes them off the chart.
void TWeatherDlg2::hideChartFramesAndRedraw()
{
    m_host->HideChartFrames();
    m_host->RequestOverlayRedraw();
}

// Ends a pick in progress, and does nothing otherwise. The test matters because
// SetMapAreaPicking(false) also discards a finished pick and returns to the screen area. It shows
// the area frame again too, so callers hide the frames after this call and not before.
void TWeatherDlg2::endMapPicking()
{
    if (chartAreaPicking) SetMapAreaPicking(false);
}

// A manager that exists but is not initialised counts as not ready. Handlers that fetch the
// manager first rely on this for their null check as well.
bool TWeatherDlg2::downloadReady() const
{
    const WeatherDLManager* dl = m_host->DownloadManager();
    return dl != nullptr && dl->Initialized;
}

// Moves the manager's last error into a message page and leaves LastError empty, so that a later
// failure does not repeat an old text.
void TWeatherDlg2::showDownloadError()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl != nullptr) ShowMessagePage(std::exchange(dl->LastError, {}));
}

// Calling this while the timer runs is allowed: QTimer then begins its interval afresh.
void TWeatherDlg2::startRequestTimer() { DLTimer->start(); }

// Removes the turning character when polling pauses. It touches the label only while the request
// page is in front and the label can be seen.
void TWeatherDlg2::hideIndicatorIfShown()
{
    if (PageControlData->currentWidget() == TabDataReqActive && WDAldsTimerActive->isVisible()) WDAldsTimerActive->hide();
}

// ---- details -----------------------------------------------------------------------------------------------

void TWeatherDlg2::WDLbtnSelInfoClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady() || manager() == nullptr || !manager()->IsInitialized()) return;
    // currentRow is -1 without a selection. The row is checked before the page changes, so a
    // failed check leaves the list in place.
    const int row = WDLsgrFiles->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= dl->WeatherFiles.size()) return;
    ShowForecastDetails(false);
    showDataSubPage(TabDataDetails);
}

void TWeatherDlg2::WDLbtnCurInfoClick()
{
    // No check that a forecast is displayed is needed here, because ShowForecastDetails has a
    // sentence for that case.
    if (!downloadReady() || manager() == nullptr || !manager()->IsInitialized()) return;
    ShowForecastDetails(true);
    showDataSubPage(TabDataDetails);
}

void TWeatherDlg2::WDDbtnBackClick()
{
    // Takes away the area frame that ShowForecastDetails drew. The list is not refilled, so the
    // row the user was looking at stays selected.
    hideChartFramesAndRedraw();
    showDataSubPage(TabDataLoad);
}

// Fills the details page for the displayed forecast (current) or the selected row. The displayed
// one is found by comparing file names with the manager's list, so a displayed file that is not
// listed, such as one imported from elsewhere, is reported as no forecast.
void TWeatherDlg2::ShowForecastDetails(bool current)
{
    WeatherDLManager* dl = m_host->DownloadManager();
    WeatherManager2* m = manager();
    if (dl == nullptr || m == nullptr) return;
    const auto& files = dl->WeatherFiles;
    int dataIndex = -1, cycloneIndex = -1;
    if (current) {
        WDDgbDetails->setTitle(QStringLiteral("Currently Displayed Forecast Details"));
        const std::string data = m->LoadedWeatherFile(), cyclone = m->LoadedCycloneFile();
        // Ends as soon as both files are found. If one of them is not loaded, its index stays -1
        // and the loop runs to the end of the list. The first entry with a matching name counts.
        for (int i = 0; i < static_cast<int>(files.size()) && (dataIndex < 0 || cycloneIndex < 0); ++i) {
            // An empty name means nothing is loaded; without this test it would match an entry
            // whose own name is empty.
            if (dataIndex < 0 && !data.empty() && files[std::size_t(i)].FileName == data) dataIndex = i;
            if (cycloneIndex < 0 && !cyclone.empty() && files[std::size_t(i)].FileName == cyclone) cycloneIndex = i;
        }
    } else {
        WDDgbDetails->setTitle(QStringLiteral("Details for Selected Forecast"));
        dataIndex = WDLsgrFiles->currentRow();
    }
    // Starts from an empty page, so nothing from the forecast shown before can remain if the
    // method returns early.
    for (QLabel* l : {WDDlblModelCap, WDDlblModel, WDDlblDescription, WDDlblPeriodCap, WDDlblPeriod, WDDlblCycloneCap, WDDlblCyclone, WDDlblAreaCap,
                      WDDlblNorth, WDDlblSouth, WDDlblWest, WDDlblEast, WDDlblParamsCap})
        l->hide();
    // The parameter label doubles as the message line. Its caption is hidden above, so the
    // sentence stands alone, and the real parameter list overwrites it further down.
    WDDlblParams->setText(current ? QStringLiteral("No forecast is currently displayed.") : QStringLiteral("No forecast file was selected."));
    WDDlblParams->show();
    const bool dataValid = dataIndex >= 0 && static_cast<std::size_t>(dataIndex) < files.size();
    // A displayed cyclone file alone is not described.
    if (!dataValid) return;
    // The index is set in the search for the displayed forecast alone; for a selected row it is
    // still -1 and the cyclone line stays hidden.
    if (cycloneIndex >= 0) {
        const WeatherFileInfo& c = files[std::size_t(cycloneIndex)];
        WDDlblCyclone->setText(q(ForecastPeriodLine(c, shortDate) + "      (Global)"));
        WDDlblCycloneCap->show();
        WDDlblCyclone->show();
    }
    const WeatherFileInfo& f = files[std::size_t(dataIndex)];
    WDDlblModel->setText(q(f.Name));
    WDDlblDescription->setText(q(f.Description));
    WDDlblPeriod->setText(q(ForecastPeriodLine(f, shortDate)));
    std::string params;
    // The separator goes in front of each name except the first, so two objects A and B give "A,
    // B" and an empty list gives an empty text.
    for (const WeatherSub_Object& o : f.Objects) params += (params.empty() ? "" : ", ") + o.name;
    WDDlblParams->setText(q(params));
    // The limits are held in degrees and are converted by deg2nrm for the text. The flag tells
    // latitudes (false) from longitudes (true).
    WDDlblNorth->setText(q(_crd2str(deg2nrm(f.North), false)));
    WDDlblSouth->setText(q(_crd2str(deg2nrm(f.South), false)));
    WDDlblWest->setText(q(_crd2str(deg2nrm(f.West), true)));
    WDDlblEast->setText(q(_crd2str(deg2nrm(f.East), true)));
    // Shows the labels just filled. The cyclone pair is left out, as it was shown above if there
    // is something to say.
    for (QLabel* l : {WDDlblModelCap, WDDlblModel, WDDlblDescription, WDDlblPeriodCap, WDDlblPeriod, WDDlblAreaCap, WDDlblNorth, WDDlblSouth, WDDlblWest,
                      WDDlblEast, WDDlblParamsCap})
        l->show();
    m_host->ShowDownloadAreaFrame(f.West, f.South, f.East, f.North);
    m_host->RequestOverlayRedraw();
}

// ---- request set-up ------------------------------------------------------------------------------------

void TWeatherDlg2::WDLbtnDownloadClick()
{
    // A request already active is shown as it stands, because the set-up page could not start a
    // second one. Otherwise the set-up page is opened and filled afresh.
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady() || manager() == nullptr || !manager()->IsInitialized()) return;
    // Removes the frame of the forecast selected in the list before another page uses the chart.
    hideChartFramesAndRedraw();
    if (dl->RequestActive) {
        showDataSubPage(TabDataReqActive);
        ShowRequestState(false);
    } else {
        showDataSubPage(TabDataSetupReq);
        InitRequestSetupPage();
    }
}

// Brings the set-up page back to a known state, fills the model list and then replays the choices
// of the last saved request. Several paths lead here: opening the page, coming back from the
// subscription and connection pages, and a cancelled or refused request.
void TWeatherDlg2::InitRequestSetupPage()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsInitialized() || !downloadReady()) return;
    // Holds back the parameter list's handler until the lists are consistent again. Each way out
    // below has to reset the flag, or later ticks by the user would be ignored.
    m_pageUpdating = true;
    WDScmbModel->clear();
    WDScmbPeriod->clear();
    WDScmbTimeStep->clear();
    WDSclbParams->clear();
    WDSlblDescription->clear();
    WDSpnlArea->setTitle(QStringLiteral("Area (Screen)"));
    WDSbtnMapCoverage->setText(QStringLiteral("Select on Map"));
    // Goes with the title and button text set just above; the three together say that the area
    // follows the screen.
    downloadArea.pickedOnMap = false;
    WDSchbCyclones->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{WDSlblEstSize, WDSlblParams, WDSlblPeriod, WDSlblTimeStep, WDSpnlArea, WDSchbCyclones, WDScmbPeriod,
                                                      WDScmbTimeStep, WDSclbParams})
        w->hide();
    // The caption depends on the protocol, so a change on the connection page shows as soon as
    // this method runs again.
    WDSbtnStart->setText(q(StartButtonCaption(dl->Config.ProtocolType)));
    WDSbtnStart->setEnabled(true);
    // Without a subscription there are no models to offer. The list then has one entry, the
    // request for the subscription itself, and the previous request is not consulted.
    if (!dl->Subscription.loaded) {
        WDSbtnShowSub->setEnabled(false);
        WDScmbModel->addItem(QStringLiteral("Subscription"), kSubscriptionModel);
        WDScmbModel->setCurrentIndex(0);
        WDSlblDescription->setText(QString::fromLatin1(kSubscriptionDescription));
        WDSlblEstSize->setText(QString::fromLatin1(kSubscriptionEstimateText));
        paintLabel(WDSlblEstSize, false);
        WDSlblEstSize->show();
        m_pageUpdating = false;
        return;
    }
    WDSbtnShowSub->setEnabled(true);
    for (const ModelItem& item : OrderableModels(dl->Subscription, m_host->Now())) WDScmbModel->addItem(q(item.text), item.id);
    // A combo box selects its first item by itself when one is added to an empty list. This undoes
    // it, so that no model counts as chosen until the user or the restored request picks one.
    WDScmbModel->setCurrentIndex(-1);
    m_pageUpdating = false;

    WeatherRequest previous;
    // The file is the one WDSbtnStartClick writes. If it is missing, unreadable or holds no
    // product, the page stays without a chosen model.
    if (!previous.LoadFromFile(dl->WeatherPath / "DCAM" / "PrevRequest.xml") || previous.Products.empty()) return;
    const std::optional<RestoredChoice> restored = RestoreFromRequest(previous, dl->Subscription);
    if (!restored) return;
    // A model that was ordered before but is not in the list now gives -1, and its period, step
    // and parameters are then skipped.
    const int modelIndex = restored->model != 0 ? WDScmbModel->findData(restored->model) : -1;
    if (modelIndex >= 0) {
        WDScmbModel->setCurrentIndex(modelIndex);
        // Selecting by index does not run the handler. It must run now, because it fills the
        // period, step and parameter lists that are set below.
        WDScmbModelClick();
        const WeatherSub_Product& p = dl->Subscription.products.at(restored->model);
        // The combo was filled from p.periods in the same order, so the position found here is
        // also the combo index. With periods of 3, 5 and 7 days and 5 restored, index 1 is
        // selected. If the value is no longer offered, the default from WDScmbModelClick stays.
        for (std::size_t i = 0; i < p.periods.size(); ++i)
            if (p.periods[i] == restored->periodDays) {
                WDScmbPeriod->setCurrentIndex(static_cast<int>(i));
                WDScmbPeriodChange();
                break;
            }
        for (std::size_t i = 0; i < p.timeSteps.size(); ++i)
            if (p.timeSteps[i] == restored->stepHours) {
                WDScmbTimeStep->setCurrentIndex(static_cast<int>(i));
                WDScmbTimeStepChange();
                break;
            }
        bool any = false;
        // Ticking the items one by one would run the handler each time; it is held back here and
        // called once after the loop.
        m_pageUpdating = true;
        for (int i = 0; i < WDSclbParams->count(); ++i) {
            QListWidgetItem* item = WDSclbParams->item(i);
            const bool on = std::find(restored->parameters.begin(), restored->parameters.end(), item->data(Qt::UserRole).toInt()) != restored->parameters.end();
            // Ticks are added but not removed: items that WDScmbModelClick ticked from
            // selectedParameterIds stay ticked.
            if (on) {
                item->setCheckState(Qt::Checked);
                any = true;
            }
        }
        m_pageUpdating = false;
        if (any) WDSclbParamsClickCheck();
    }
    // Stands outside the model branch, so the cyclone choice comes back even when the model cannot
    // be restored.
    if (restored->cyclones) {
        WDSchbCyclones->setChecked(true);
        WDSchbCyclonesClick();
    }
}

// Adapts the page to the chosen model. The subscription entry needs no further choice, the cyclone
// product needs no area, and the other models need both. For a product it also sets the area limit
// and coverage against which the download area is then fitted.
void TWeatherDlg2::WDScmbModelClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr) return;
    m_pageUpdating = true;
    WDScmbPeriod->clear();
    WDScmbTimeStep->clear();
    WDSclbParams->clear();
    m_pageUpdating = false;
    // Frame 0 marks the coverage of the model. With no model chosen it is switched off.
    if (WDScmbModel->currentIndex() < 0) {
        m_host->SetAreaFrame(0, downloadArea.modelCoverage, false);
        m_host->RequestOverlayRedraw();
        return;
    }
    const std::int32_t id = currentId(WDScmbModel);
    // Asking for the subscription depends on nothing else on the page, so the start button is
    // enabled directly and not through UpdateStartButton.
    if (id == kSubscriptionModel) {
        for (QWidget* w : std::initializer_list<QWidget*>{WDSpnlArea, WDSlblParams, WDSclbParams, WDSlblPeriod, WDScmbPeriod, WDSlblTimeStep, WDScmbTimeStep,
                                                          WDSchbCyclones})
            w->hide();
        WDSlblDescription->setText(QString::fromLatin1(kSubscriptionDescription));
        WDSlblEstSize->setText(QString::fromLatin1(kSubscriptionEstimateText));
        paintLabel(WDSlblEstSize, false);
        WDSlblEstSize->show();
        WDSbtnStart->setEnabled(true);
        hideChartFramesAndRedraw();
        return;
    }
    if (!dl->Subscription.loaded) {
        WDSlblDescription->clear();
        return;
    }
    if (id == kCycloneProduct) {
        WDSchbCyclones->hide();
        // SetDownloadAreaFromView tests whether this panel is hidden to tell that no area is
        // needed, so hiding it does more than tidy the page.
        WDSpnlArea->hide();
        // Frame 1 marks the download area. It may still be on from the model chosen before.
        m_host->SetAreaFrame(1, downloadArea.downloadArea, false);
    } else {
        WDSchbCyclones->show();
        WDSpnlArea->show();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{WDSlblParams, WDSlblPeriod, WDSlblTimeStep, WDScmbPeriod, WDScmbTimeStep, WDSclbParams}) w->show();
    const auto it = dl->Subscription.products.find(id);
    // The model is listed but the subscription has no product for it, so nothing could be ordered
    // and the start button is disabled.
    if (it == dl->Subscription.products.end()) {
        WDSlblDescription->clear();
        WDSbtnStart->setEnabled(false);
        return;
    }
    const WeatherSub_Product& p = it->second;
    WDSlblDescription->setText(q(p.description));
    // Both values must be in place before SetDownloadAreaFromView at the end, which fits the area
    // to them. Set later, the new model would be judged by the old model's limits.
    downloadArea.areaLimit = p.maxArea;
    downloadArea.modelCoverage = ModelCoverageOf(p);
    m_host->SetAreaFrame(0, downloadArea.modelCoverage, true);
    m_host->RequestOverlayRedraw();
    m_pageUpdating = true;
    // The number of days or hours is kept as item data, and the requests are built from that and
    // not from the displayed text.
    for (std::int32_t d : p.periods) WDScmbPeriod->addItem(q(PeriodItemText(d)), d);
    for (std::int32_t h : p.timeSteps) WDScmbTimeStep->addItem(q(TimeStepItemText(h)), h);
    for (const auto& [objectId, o] : p.objects) {
        auto* item = new QListWidgetItem(q(o.name), WDSclbParams);
        item->setData(Qt::UserRole, objectId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Ticks are remembered by object id in selectedParameterIds, so parameters that two models
        // share stay chosen when the user changes from one to the other.
        const bool on = std::find(selectedParameterIds.begin(), selectedParameterIds.end(), objectId) != selectedParameterIds.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // A single parameter leaves nothing to choose. It is ticked and the list hidden, while the
    // request still reads it from the hidden list.
    if (WDSclbParams->count() == 1) {
        WDSclbParams->item(0)->setCheckState(Qt::Checked);
        WDSlblParams->hide();
        WDSclbParams->hide();
    }
    // Defaults are the last period and the first time step. An empty list gives index -1 in both
    // cases, and UpdateEstimatedSize and WDSbtnStartClick treat that as no choice.
    WDScmbPeriod->setCurrentIndex(WDScmbPeriod->count() - 1);
    WDScmbTimeStep->setCurrentIndex(WDScmbTimeStep->count() > 0 ? 0 : -1);
    m_pageUpdating = false;
    // If the host has no view area, the last known screen area is used. This call also updates the
    // start button and the size estimate for the new model.
    SetDownloadAreaFromView(m_host->LastViewArea().value_or(downloadArea.screenArea));
}

// Ticks can decide whether a request may be started, so this handler goes through
// UpdateStartButton, which includes the estimate. The next three choices change the size alone.
void TWeatherDlg2::WDSclbParamsClickCheck() { UpdateStartButton(); }
void TWeatherDlg2::WDScmbPeriodChange() { UpdateEstimatedSize(); }
void TWeatherDlg2::WDScmbTimeStepChange() { UpdateEstimatedSize(); }
void TWeatherDlg2::WDSchbCyclonesClick() { UpdateEstimatedSize(); }

// Decides from the model, the area, the ticks and the chart scale whether a download can start,
// then renews the estimate. It runs after a tick and after each change of the area.
void TWeatherDlg2::UpdateStartButton()
{
    const std::int32_t id = currentId(WDScmbModel);
    // The remembered ticks are renewed only for a model that uses an area and has a usable one.
    // The cyclone product and the subscription entry therefore do not wipe the choice made for
    // other models.
    if (id != kCycloneProduct && id != kSubscriptionModel && !AreaIsZero(downloadArea.downloadArea)) {
        selectedParameterIds.clear();
        for (int i = 0; i < WDSclbParams->count(); ++i)
            if (WDSclbParams->item(i)->checkState() == Qt::Checked) selectedParameterIds.push_back(WDSclbParams->item(i)->data(Qt::UserRole).toInt());
    }
    const std::optional<double> scale = m_host->ChartScale();
    // Without a chart scale the decision is made as if the scale were kMinimumDownloadScale.
    WDSbtnStart->setEnabled(StartEnabled(id, AreaIsZero(downloadArea.downloadArea), !selectedParameterIds.empty(), scale.value_or(kMinimumDownloadScale)));
    UpdateEstimatedSize();
}

// Collects the choices on the page for EstimateDownloadSize and shows its result. If the model,
// period or step is missing, the label stays as it is, which also protects the fixed text of the
// subscription entry, whose period and step lists are empty.
void TWeatherDlg2::UpdateEstimatedSize()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr || WDScmbModel->currentIndex() < 0 || WDScmbPeriod->currentIndex() < 0 || WDScmbTimeStep->currentIndex() < 0) return;
    paintLabel(WDSlblEstSize, false);
    SizeInput in;
    in.model = currentId(WDScmbModel);
    const auto it = dl->Subscription.products.find(in.model);
    // A null product tells the estimate that the subscription does not hold this model.
    in.product = it == dl->Subscription.products.end() ? nullptr : &it->second;
    for (int i = 0; i < WDSclbParams->count(); ++i)
        if (WDSclbParams->item(i)->checkState() == Qt::Checked) in.parameters.push_back(WDSclbParams->item(i)->data(Qt::UserRole).toInt());
    in.periodDays = WDScmbPeriod->currentData().toInt();
    in.stepHours = WDScmbTimeStep->currentData().toInt();
    in.areaSize = downloadArea.areaSize;
    in.cyclones = WDSchbCyclones->isChecked();
    in.scale = m_host->ChartScale();
    const SizeEstimate e = EstimateDownloadSize(in);
    // The estimate can return an area size of its own, which then replaces the stored one. Without
    // one the stored size is kept.
    if (e.areaSize) downloadArea.areaSize = *e.areaSize;
    paintLabel(WDSlblEstSize, e.warning);
    WDSlblEstSize->setText(q(e.text));
    WDSlblEstSize->setVisible(e.shown);
}

// Sends a request and moves to the request page if it was accepted. The request pointer may be
// null for a subscription alone, since otherwise it is dereferenced.
void TWeatherDlg2::startRequest(bool subscription, const WeatherRequest* request)
{
    WeatherDLManager* dl = m_host->DownloadManager();
    const std::int32_t r = subscription ? dl->RequestSubscription() : dl->RequestData(*request);
    // Only 0 and 1 are a request sent: "not ready" and "busy" are refusals too.
    if (!DownloadSucceeded(r)) {
        DLTimer->stop();
        showDownloadError();
        return;
    }
    showDataSubPage(TabDataReqActive);
    // True marks a new request: the bar starts at 0 and the error told last is forgotten.
    ShowRequestState(true);
    // By hand there is nothing to poll until the user has loaded reply files, so the timer stays
    // off.
    if (dl->Config.ProtocolType != kByHandProtocol) startRequestTimer();
}

// Checks the page's choices one after another, stops with a message at the first that fails, and
// then saves and sends the request. In by-hand mode sending waits until the folder has been chosen
// on the save page.
void TWeatherDlg2::WDSbtnStartClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr) {
        ShowMessagePage(kDownloadNotInitialisedText);
        return;
    }
    // Forgets the request file of an earlier attempt, so ShowRequestState cannot describe an old
    // one.
    requestFileName.clear();
    requestFolder.clear();
    subscriptionRequest = false;
    const std::int32_t id = currentId(WDScmbModel);
    // The index is tested because currentId turns "nothing chosen" into 0. Period and step are not
    // asked of the subscription entry, whose lists are empty.
    if (WDScmbModel->currentIndex() < 0 ||
        (id != kSubscriptionModel && (WDScmbTimeStep->currentIndex() < 0 || WDScmbPeriod->currentIndex() < 0))) {
        ShowMessagePage(kInvalidSelectionText);
        return;
    }
    if (id != kSubscriptionModel && id != kCycloneProduct && AreaIsZero(downloadArea.downloadArea)) {
        ShowMessagePage(kNoAreaText);
        return;
    }
    const bool byHand = dl->Config.ProtocolType == kByHandProtocol;
    // Branches off before the product lookup, since the subscription may have to be ordered while
    // no products are known.
    if (id == kSubscriptionModel) {
        subscriptionRequest = true;
        endMapPicking();
        hideChartFramesAndRedraw();
        if (byHand) {
            showDataSubPage(TabDataSaveReq);
            PrepareSaveRequestPage();
        } else {
            startRequest(true, nullptr);
        }
        return;
    }
    const auto it = dl->Subscription.products.find(id);
    if (it == dl->Subscription.products.end()) {
        ShowMessagePage(kModelNotFoundText);
        return;
    }
    RequestChoice c;
    c.model = id;
    c.periodDays = WDScmbPeriod->currentData().toInt();
    c.stepHours = WDScmbTimeStep->currentData().toInt();
    // In the area rectangle lat2 is the north and lat1 the south limit, lon1 the west and lon2 the
    // east. nrm2deg turns them into the degrees the request uses.
    c.north = nrm2deg(downloadArea.downloadArea.lat2);
    c.south = nrm2deg(downloadArea.downloadArea.lat1);
    c.west = nrm2deg(downloadArea.downloadArea.lon1);
    c.east = nrm2deg(downloadArea.downloadArea.lon2);
    for (int i = 0; i < WDSclbParams->count(); ++i)
        if (WDSclbParams->item(i)->checkState() == Qt::Checked) c.parameters.push_back(WDSclbParams->item(i)->data(Qt::UserRole).toInt());
    // Also covers the cyclone product: WDScmbModelClick ticks a lone parameter by itself, so a
    // hidden list still passes this check.
    if (c.parameters.empty()) {
        ShowMessagePage(kNoParametersText);
        return;
    }
    c.cyclones = WDSchbCyclones->isChecked();
    WeatherRequest request = BuildDataRequest(c);
    std::error_code ec;
    // The error code is not examined; the overload with it is used so that no exception is thrown.
    // A folder that could not be created shows up as a failed save in the next step.
    std::filesystem::create_directories(dl->WeatherPath / "DCAM", ec);
    // The choices are saved before sending, so InitRequestSetupPage can restore them even when the
    // request is refused. If they cannot be saved, no request is sent.
    if (!request.SaveToFile(dl->WeatherPath / "DCAM" / "PrevRequest.xml")) {
        ShowMessagePage(kSaveSelectionsFailedText);
        return;
    }
    // Comes after the limits have been copied into the request. Ending a pick recomputes
    // downloadArea from the screen, which would otherwise change the area being ordered.
    endMapPicking();
    hideChartFramesAndRedraw();
    if (byHand) {
        // The local request ends with this call, so a copy is kept for WDSVbtnSelectClick, which
        // sends it once a folder is chosen.
        storedRequest = request;
        showDataSubPage(TabDataSaveReq);
        PrepareSaveRequestPage();
        return;
    }
    startRequest(false, &request);
}

void TWeatherDlg2::WDSbtnBackClick()
{
    if (!downloadReady() || manager() == nullptr || !manager()->IsInitialized()) return;
    // The pick is ended first because that shows the area frame again; the next line then clears
    // it from the chart.
    endMapPicking();
    hideChartFramesAndRedraw();
    showDataSubPage(TabDataLoad);
}

void TWeatherDlg2::WDSbtnShowSubClick()
{
    // Leaving the page has to end a pick in progress, since the pick keeps the set-up page
    // disabled.
    endMapPicking();
    hideChartFramesAndRedraw();
    showDataSubPage(TabDataSubscription);
    ShowSubscriptionDetails();
}

void TWeatherDlg2::WDSbtnConfigClick()
{
    endMapPicking();
    hideChartFramesAndRedraw();
    showDataSubPage(TabDataConfig);
    ShowConnectionConfig();
}

void TWeatherDlg2::PrepareSaveRequestPage()
{
    // The folder chooser uses the window's fonts; the default is the by-hand transport's folder.
    WeatherDLManager* dl = m_host->DownloadManager();
    // The default is set only when nothing is chosen yet, so a folder the user picked earlier is
    // kept the next time the page opens.
    if (dl != nullptr && ChosenFolder(WDSVaxdDirectory).empty()) ChooseFolder(WDSVaxdDirectory, dl->WeatherPath / "DCAM");
}

// Second half of a by-hand request: WDSbtnStartClick left either subscriptionRequest set or the
// request in storedRequest, and this sends the one that applies.
void TWeatherDlg2::WDSVbtnSelectClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr) return;
    // Has to be set before ShowRequestState runs below, which names the request file from this
    // folder.
    requestFolder = ChosenFolder(WDSVaxdDirectory);
    const std::int32_t r = subscriptionRequest ? dl->RequestSubscription() : dl->RequestData(storedRequest);
    if (!DownloadSucceeded(r)) {
        showDownloadError();
        showDataSubPage(TabDataSetupReq);
        InitRequestSetupPage();
        return;
    }
    showDataSubPage(TabDataReqActive);
    ShowRequestState(true);
    // One poll at once: a request the control has answered already (a subscription from its product list)
    // or refused (a product it does not offer) shows so; one waiting for reply files leaves the timer off.
    DLTimerTimer();
}

void TWeatherDlg2::WDSVbtnCancelClick()
{
    showDataSubPage(TabDataSetupReq);
    InitRequestSetupPage();
}

// Returns the chosen folder with a closing slash, so callers can append a file name directly:
// "/data/in" becomes "/data/in/", while "/" stays as it is. The result is empty when nothing is
// selected.
std::string TWeatherDlg2::ChosenFolder(QTreeView* chooser)
{
    auto* model = static_cast<QFileSystemModel*>(chooser->model());
    const QModelIndex index = chooser->currentIndex();
    if (!index.isValid()) return {};
    const QString path = model->filePath(index);
    return path.isEmpty() ? std::string() : (path.endsWith('/') ? path : path + '/').toStdString();
}

void TWeatherDlg2::ChooseFolder(QTreeView* chooser, const std::filesystem::path& folder)
{
    auto* model = static_cast<QFileSystemModel*>(chooser->model());
    const QModelIndex index = model->index(QString::fromStdString(folder.string()));
    // A folder that the file system does not have gives an invalid index, and the present choice
    // stays.
    if (!index.isValid()) return;
    // In the reply chooser this fires currentChanged, which fills the file list through
    // WDLRaxdDirectoryChange.
    chooser->setCurrentIndex(index);
    chooser->scrollTo(index);
}

// ---- the download area ---------------------------------------------------------------------------------

void TWeatherDlg2::setAreaLabels(const GeoRect& a, bool shown)
{
    // The texts are set even when the labels are to be hidden. As in the request, lat2 and lon2
    // are the north and east limits.
    WDSlblCovNorth->setText(q(_crd2str(a.lat2, false)));
    WDSlblCovSouth->setText(q(_crd2str(a.lat1, false)));
    WDSlblCovWest->setText(q(_crd2str(a.lon1, true)));
    WDSlblCovEast->setText(q(_crd2str(a.lon2, true)));
    for (QLabel* l : {WDSlblCovNorth, WDSlblCovSouth, WDSlblCovWest, WDSlblCovEast}) l->setVisible(shown);
}

// Shows why no area can be used and resets the area to zero. The zero rectangle is the sign by
// which UpdateStartButton and WDSbtnStartClick recognise a missing area. The start button is not
// touched here, so the caller has to update it.
void TWeatherDlg2::areaProblem(const char* text)
{
    WDSlblAreaDegrees->setText(QString::fromLatin1(text));
    paintLabel(WDSlblAreaDegrees, true);
    for (QLabel* l : {WDSlblCovNorth, WDSlblCovSouth, WDSlblCovWest, WDSlblCovEast}) l->hide();
    downloadArea.downloadArea = GeoRect{};
    downloadArea.areaSize = 0;
    m_host->SetAreaFrame(1, downloadArea.downloadArea, false);
    m_host->RequestOverlayRedraw();
}

// Turns the visible chart area, or the area picked on the map, into the download area by fitting
// it to the model's coverage and size limit. It is meant to be called freely on view changes and
// does nothing more than note the screen area while the set-up page is not in front.
void TWeatherDlg2::SetDownloadAreaFromView(const GeoRect& screenArea)
{
    // Stored before the checks, because other methods fall back on it when the host has no view
    // area.
    downloadArea.screenArea = screenArea;
    // During a pick the chart may move without affecting the area. SetMapAreaPicking relies on
    // this when it calls here with the flag still set.
    if (!sbtData->isChecked() || PageControlData->currentWidget() != TabDataSetupReq || chartAreaPicking) return;
    // The cyclone product and "Subscription" need no area, but their start button follows the choice.
    if (WDSpnlArea->isHidden()) {
        UpdateStartButton();
        return;
    }
    // A picked area is fitted again too, because the model, and with it the coverage and the
    // limit, may have changed since the pick.
    const GeoRect source = downloadArea.pickedOnMap ? downloadArea.downloadArea : screenArea;
    const AreaFit fit = FitDownloadArea(source, downloadArea.modelCoverage, downloadArea.areaLimit, m_host->ViewCentre());
    if (fit.problem != AreaProblem::None) {
        areaProblem(fit.problem == AreaProblem::NoData ? kNoModelDataText : kUnusableAreaText);
    } else if (downloadArea.pickedOnMap) {
        SetPickedDownloadArea(fit.area);
        m_host->SetAreaFrame(1, fit.area, true);
        m_host->RequestOverlayRedraw();
        return;   // SetPickedDownloadArea updated the start button
    } else {
        downloadArea.downloadArea = fit.area;
        setAreaLabels(fit.area, true);
        paintLabel(WDSlblAreaDegrees, false);
        downloadArea.areaSize = GeoRectAreaSqDeg(fit.area);
        WDSlblAreaDegrees->setText(q(AreaSizeText(downloadArea.areaSize, downloadArea.areaLimit)));
        // Without a chosen model the values are updated, but no frame is drawn on the chart.
        if (WDScmbModel->currentIndex() >= 0) {
            m_host->SetAreaFrame(1, fit.area, currentId(WDScmbModel) != kCycloneProduct);
            m_host->RequestOverlayRedraw();
        }
    }
    UpdateStartButton();
}

// The button has two uses. With the area following the screen it starts a pick on the map; with a
// picked area it drops the pick and goes back to the screen. While the pick is under way the page
// is disabled, and SetMapAreaPicking enables it again with either result.
void TWeatherDlg2::WDSbtnMapCoverageClick()
{
    if (!downloadArea.pickedOnMap) {
        downloadArea.pickedOnMap = true;
        WDSpnlArea->setTitle(QStringLiteral("Area"));
        WDSbtnMapCoverage->setText(QStringLiteral("Selecting..."));
        // Keeps the model and the other choices fixed during the pick, since the coverage and
        // limit handed to the chart below belong to the present model.
        TabDataSetupReq->setEnabled(false);
        m_host->SetAreaFrame(1, downloadArea.downloadArea, false);
        // From here on SetDownloadAreaFromView leaves the area alone when the view changes.
        chartAreaPicking = true;
        m_host->SetChartAreaPicking(true, downloadArea.modelCoverage, downloadArea.areaLimit);
        m_host->RequestOverlayRedraw();
        return;
    }
    WDSbtnMapCoverage->setText(QStringLiteral("Select on Map"));
    WDSpnlArea->setTitle(QStringLiteral("Area (Screen)"));
    // Must be cleared before the call below, which would otherwise fit the picked area again
    // instead of the screen.
    downloadArea.pickedOnMap = false;
    SetDownloadAreaFromView(m_host->LastViewArea().value_or(downloadArea.screenArea));
}

// Takes over an area from the map and updates labels, size and start button. Once the page follows
// the screen again, an area that still arrives is ignored.
void TWeatherDlg2::SetPickedDownloadArea(const GeoRect& area)
{
    if (!downloadArea.pickedOnMap) return;
    downloadArea.downloadArea = area;
    setAreaLabels(area, true);
    paintLabel(WDSlblAreaDegrees, false);
    downloadArea.areaSize = GeoRectAreaSqDeg(area);
    WDSlblAreaDegrees->setText(q(AreaSizeText(downloadArea.areaSize, downloadArea.areaLimit)));
    UpdateStartButton();
}

// Ends a pick. With picked true the area is kept and the button now offers the way back to the
// screen. With false the page returns to the screen area and the chart is told to stop picking.
void TWeatherDlg2::SetMapAreaPicking(bool picked)
{
    // Undoes the disabling in WDSbtnMapCoverageClick; both outcomes need it, or the page would
    // stay locked.
    TabDataSetupReq->setEnabled(true);
    if (picked) {
        chartAreaPicking = false;
        WDSbtnMapCoverage->setText(QStringLiteral("Select Screen"));
        m_host->SetAreaFrame(1, downloadArea.downloadArea, true);
        m_host->RequestOverlayRedraw();
        return;
    }
    downloadArea.pickedOnMap = false;
    WDSpnlArea->setTitle(QStringLiteral("Area (Screen)"));
    WDSbtnMapCoverage->setText(QStringLiteral("Select on Map"));
    // Still picking while the area is recomputed: an unfinished pick leaves the area until the next view change.
    SetDownloadAreaFromView(m_host->LastViewArea().value_or(downloadArea.screenArea));
    m_host->SetAreaFrame(1, downloadArea.downloadArea, true);
    chartAreaPicking = false;
    m_host->SetChartAreaPicking(false, downloadArea.modelCoverage, downloadArea.areaLimit);
    m_host->RequestOverlayRedraw();
}

// ---- a request under way ----------------------------------------------------------------------------------

void TWeatherDlg2::ShowRequestState(bool newRequest)
{
    // Fills the request page from the subscription request if one is active, otherwise from the
    // data reply. newRequest decides whether the progress and the told error start afresh.
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr) return;
    // With no request active there is nothing to show, so the page falls back to the forecast
    // list.
    if (!dl->RequestActive) {
        showDataSubPage(TabDataLoad);
        FillWeatherFileList();
        return;
    }
    WDAlblReqFileInfo->hide();
    WDAlblInstructions->hide();
    // Clamped because a bar given a value outside its range ignores it. A new request shows 0
    // whatever an earlier one has left behind.
    WDAprbProgress->setValue(newRequest ? 0 : std::clamp(dl->SubRequestActive ? dl->SubRequest.Percentage : dl->Response.Percentage, 0, 100));
    const bool byHand = dl->Config.ProtocolType == kByHandProtocol;
    const std::string address = dl->Config.SmtpMailAddress.empty() ? kDefaultOrderAddress : dl->Config.SmtpMailAddress;
    const std::int32_t state = dl->SubRequestActive ? dl->SubRequest.State : dl->Response.State;
    const std::string& error = dl->SubRequestActive ? dl->SubRequest.Error : dl->Response.Error;
    // The error goes along only when the state says the request failed; in other states the page
    // text is built without one.
    const RequestPageView v =
        RequestPageOf(newRequest, byHand, dl->SubRequestActive, address, state == kRequestFailedState ? std::optional(error) : std::nullopt);
    // The first error of the new request will be told even if it reads the same as the last one.
    if (newRequest) toldRequestError.clear();
    WDAlblCaption->setText(q(v.caption));
    WDAbtnLoadContinue->setText(q(v.button));
    WDAbtnLoadContinue->setEnabled(v.buttonEnabled);
    WDAlblInstructions->setText(q(v.instructions));
    WDAlblInstructions->setVisible(v.instructionsShown);
    if (byHand && newRequest) {
        if (const auto info = RequestFileInfoText(requestFolder, requestFileName)) {
            WDAlblReqFileInfo->setText(q(*info));
            WDAlblReqFileInfo->show();
        }
    }
}

// In by-hand mode the button leads to the reply files; otherwise it takes up the interrupted
// request again and resumes polling.
void TWeatherDlg2::WDAbtnLoadContinueClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady()) return;
    if (dl->Config.ProtocolType == kByHandProtocol) {
        showDataSubPage(TabDataLoadResponse);
        PrepareLoadReplyPage();
        return;
    }
    // A new attempt: its failure is told again, even with the same words.
    toldRequestError.clear();
    if (!DownloadSucceeded(dl->ContinueRequest())) {
        showDownloadError();
        return;
    }
    // The reason of an earlier failure goes with it.
    WDAlblInstructions->hide();
    // Sets the caption of a newly started request without calling ShowRequestState, so the
    // progress bar keeps its value.
    WDAlblCaption->setText(q(RequestPageOf(true, false, dl->SubRequestActive, "").caption));
    startRequestTimer();
}

void TWeatherDlg2::WDAbtnCancelClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady()) return;
    // Stopped first, so no poll is started for a request that is being cancelled.
    DLTimer->stop();
    hideIndicatorIfShown();
    // The outcome is held back until the list page is in place and filled, and the error message
    // follows it.
    const bool failed = !DownloadSucceeded(dl->CancelRequest());
    showDataSubPage(TabDataLoad);
    FillWeatherFileList();
    if (failed) showDownloadError();
}

// One poll of the running request. The manager does its step in TimerMethod, the facts are
// gathered into a PollInput, PollOutcomeOf decides, and the rest carries the decision out.
// PrepareSaveRequestPage's follow-up, WDSVbtnSelectClick, also calls it directly for a first poll.
void TWeatherDlg2::DLTimerTimer()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr) {
        DLTimer->stop();
        return;
    }
    if (PageControlData->currentWidget() == TabDataReqActive && WDAldsTimerActive->isHidden()) WDAldsTimerActive->show();
    // Counts 0 to 9 and then returns to 0, which matches the ten characters in the table. Changing
    // the length of one means changing the other.
    timerIndicator = (timerIndicator + 1) % 10;
    static const char* const kTurns[] = {"|", "/", "-", "\\", "|", "/", "-", "\\", "|", "/"};
    WDAldsTimerActive->setText(QString::fromLatin1(kTurns[timerIndicator]));
    // Off while the poll runs, so a slow step cannot be followed by ticks that have piled up.
    // Unless a branch below starts it again, polling ends here.
    DLTimer->stop();
    PollInput in;
    // Passed to TimerMethod as a variable and read afterwards as part of the input; true is the
    // starting value.
    in.stillPending = true;
    in.result = dl->TimerMethod(in.stillPending);
    in.byHand = dl->Config.ProtocolType == kByHandProtocol;
    // Read after the poll, so state, percentage and error are taken from the request that is
    // active once the step is done.
    const bool subscription = dl->SubRequestActive;
    in.state = subscription ? dl->SubRequest.State : dl->Response.State;
    in.percentage = subscription ? dl->SubRequest.Percentage : dl->Response.Percentage;
    in.error = subscription ? dl->SubRequest.Error : dl->Response.Error;
    in.subscription = subscription;
    // The error told at an earlier poll goes into the decision, so that an unchanged error can be
    // recognised.
    in.toldError = toldRequestError;
    const PollOutcome o = PollOutcomeOf(in);
    if (o.failed) showDownloadError();
    if (o.progress) WDAprbProgress->setValue(std::clamp(*o.progress, 0, 100));
    if (o.caption) WDAlblCaption->setText(q(*o.caption));
    if (!o.errorText.empty()) ShowMessagePage(o.errorText);
    // Remembers the error for the next poll. After a failed poll the earlier one is kept.
    if (!o.failed) toldRequestError = in.error;
    // The timer stays off after a failure. The button is enabled so that the user can continue the
    // request, and the reason is placed below the bar.
    if (o.requestFailed) {
        hideIndicatorIfShown();
        WDAbtnLoadContinue->setEnabled(true);
        WDAlblInstructions->setText(q(o.failureText));
        WDAlblInstructions->setVisible(!o.failureText.empty());
        return;
    }
    // Nothing more will happen until the user loads reply files; WDLRbtnSelectClick starts the
    // timer again when enough has been read.
    if (o.waitForReplyFiles) {
        hideIndicatorIfShown();
        return;
    }
    if (o.complete) {
        showDataSubPage(TabDataReqComplete);
        ShowRequestComplete();
    }
    if (o.timerOn) startRequestTimer();
    // Clearing both flags makes ShowDataPage open the list again and lets a new request be set up.
    // The completion page has been filled by this time.
    if (o.ended) {
        hideIndicatorIfShown();
        dl->RequestActive = false;
        dl->SubRequestActive = false;
    }
}

void TWeatherDlg2::PrepareLoadReplyPage()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl != nullptr && ChosenFolder(WDLRaxdDirectory).empty()) ChooseFolder(WDLRaxdDirectory, dl->WeatherPath / "DCAM");
    // Called explicitly, because a folder that was chosen before causes no change signal. This way
    // files that have arrived since are listed.
    WDLRaxdDirectoryChange();
}

// Lists the reply files of the chosen folder. The list is cleared first, so with no folder chosen
// it stays empty.
void TWeatherDlg2::WDLRaxdDirectoryChange()
{
    WDLRlsbFiles->clear();
    const std::string folder = ChosenFolder(WDLRaxdDirectory);
    if (folder.empty()) return;
    for (const std::string& name : ReplyFileNames(folder)) WDLRlsbFiles->addItem(q(name));
}

// Hands reply files to the manager one by one and follows the progress after each. It stops at the
// first error, or when the manager reports no active request any more, which means that the
// request has ended.
void TWeatherDlg2::WDLRbtnSelectClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady()) return;
    showDataSubPage(TabDataReqActive);
    const std::string folder = ChosenFolder(WDLRaxdDirectory);
    bool endedEarly = false;
    for (int i = 0; i < WDLRlsbFiles->count(); ++i) {
        // ChosenFolder ends the path with a slash, so the file name can be appended as it is.
        const std::int32_t r = dl->LoadReplyFiles(folder + WDLRlsbFiles->item(i)->text().toStdString());
        // A result of 1 moves on to the next file without touching the progress.
        if (r == 1) continue;
        if (!DownloadSucceeded(r)) {
            showDownloadError();
            return;
        }
        if (dl->SubRequestActive) {
            if (!dl->SubRequest.Error.empty()) {
                ShowMessagePage(dl->SubRequest.Error);
                return;
            }
            WDAprbProgress->setValue(std::clamp(dl->SubRequest.Percentage, 0, 100));
            if (dl->SubRequest.State == 2) WDAlblCaption->setText(QString::fromLatin1(kRepliesArrivingByHandText));
            // From 90 per cent the timer takes over, so that polling can carry the request through
            // its last part: 90 starts it, 89 does not.
            if (dl->SubRequest.Percentage >= 90) startRequestTimer();
        }
        // Tested before the data branch below, because with both requests ended SubRequestActive
        // is false there as well.
        if (!dl->SubRequestActive && !dl->RequestActive) {
            endedEarly = true;
            break;
        }
        if (!dl->SubRequestActive) {
            if (!dl->Response.Error.empty()) {
                ShowMessagePage(dl->Response.Error);
                return;
            }
            WDAprbProgress->setValue(std::clamp(dl->Response.Percentage, 0, 100));
            if (dl->Response.State == 2) WDAlblCaption->setText(QString::fromLatin1(kRepliesArrivingByHandText));
            if (dl->Response.Percentage >= 90) startRequestTimer();
        }
    }
    // The request is still open, so the request page stays and waits for more files or for the
    // timer.
    if (!endedEarly) return;
    if (!dl->SubRequest.Error.empty()) {
        ShowMessagePage(dl->SubRequest.Error);
    } else if (!dl->Response.Error.empty()) {
        ShowMessagePage(dl->Response.Error);
    } else {
        // An earlier file in the loop may have started the timer; the request has ended, so it
        // must not poll again.
        DLTimer->stop();
        showDataSubPage(TabDataReqComplete);
        ShowRequestComplete();
    }
}

void TWeatherDlg2::WDLRbtnCancelClick() { showDataSubPage(TabDataReqActive); }

// Fills the completion page. Its text is built from the new weather files, or from the
// subscription when there are none.
void TWeatherDlg2::ShowRequestComplete()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr) return;
    bool subscriptionRead = false;
    // Without new weather files the reply can have been a subscription. Its file is read into
    // dl->Subscription here, so the set-up page offers the new models the next time it is filled.
    if (dl->NewWeatherFiles.empty()) subscriptionRead = ReadSubscriptionFile(dl->Subscription, dl->WeatherPath / "Subscription" / "Subscription.xml");
    const CompletePageView v = CompletePageOf(dl->NewWeatherFiles, subscriptionRead, shortDate);
    WDRClblFilesCaption->setText(q(v.caption));
    WDRClblFilesCaption->show();
    // The number of lines is checked before each access, since the completion text may have none
    // or one.
    WDRClblFile1->setText(v.lines.empty() ? QString() : q(v.lines[0]));
    WDRClblFile1->setVisible(!v.lines.empty());
    WDRClblFile2->setText(v.lines.size() < 2 ? QString() : q(v.lines[1]));
    WDRClblFile2->setVisible(v.lines.size() >= 2);
    WDRCbtnLoadReturn->setVisible(v.loadShown);
}

void TWeatherDlg2::WDRCbtnLoadReturnClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady()) return;
    // The plan gives each file with its kind, and loadWeatherFile closes the data page itself. An
    // empty plan leaves the completion page open.
    const std::vector<PlannedLoad> plan = LoadAndReturnPlan(dl->NewWeatherFiles, ChartEngineVersion);
    if (plan.empty()) return;
    for (const PlannedLoad& p : plan) loadWeatherFile(p.file, static_cast<int>(p.kind));
}

void TWeatherDlg2::WDRCbtnReturnClick()
{
    showDataSubPage(TabDataLoad);
    // The list may hold new forecasts now, so it is rebuilt, unlike on the way back from the
    // details page.
    FillWeatherFileList();
}

// ---- subscription and connection ------------------------------------------------------------------------

void TWeatherDlg2::ShowSubscriptionDetails()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    // SubscriptionLines gets a null pointer when there is no manager. longDate is passed in to
    // turn its day numbers into text.
    const std::vector<std::string> lines = SubscriptionLines(dl ? &dl->Subscription : nullptr, m_host->Now(), longDate);
    QString text;
    // The line break goes before each line but the first, so three lines have two breaks and none
    // at the end.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? QStringLiteral("\n") : QString()) + q(lines[i]);
    WDSSmemSub->setPlainText(text);
}

// Shows the stored settings. The page is first set to its "not available" state, which is also
// what remains if the download manager is not ready, and is then opened up as far as
// ConnectionViewOf allows.
void TWeatherDlg2::ShowConnectionConfig()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    for (QWidget* w : {WDCpnlCommon, WDCpnlHTTP, WDCpnlHTTPManual, WDCpnlHTTPManualBasic}) w->hide();
    WDCbtnSave->setEnabled(false);
    // The label stands where the panels would: shown only while they are hidden, never behind their fields.
    WDClblUnsupported->show();
    if (!downloadReady()) return;
    const ConnectionView v = ConnectionViewOf(dl->Config, ChartEngineVersion);
    // Buttons 1 and 2 are the regions beside Europe. Hiding them also matters on saving, where a
    // hidden button does not count as chosen.
    WDCrgpHost[1]->setVisible(!v.regionsOnlyEurope);
    WDCrgpHost[2]->setVisible(!v.regionsOnlyEurope);
    // Checks the button at this index. The buttons are in an exclusive group, so the others are
    // released with it, while an index outside the range leaves the previous choice standing.
    const auto select = [](auto& radios, int index) {
        for (std::size_t i = 0; i < radios.size(); ++i) radios[i]->setChecked(static_cast<int>(i) == index);
    };
    select(WDCrgpHost, v.region);
    select(WDCrgpProtocol, v.protocol);
    select(WDCrgpProxyType, v.proxyType);
    WDCledTimeout->setText(QString::number(v.timeout));
    WDCledAttSize->setText(QString::number(v.attachmentSize));
    WDCledProxyServer->setText(q(v.proxyServer));
    WDCledProxyPort->setText(QString::number(v.proxyPort));
    WDCchbProxyManual->setChecked(v.manualLogin);
    WDCledProxyUser->setText(q(v.proxyUser));
    WDCledProxyPassword->setText(q(v.proxyPassword));
    // Set from the view, because checking the radio buttons above does not run the click handlers
    // that normally show or hide the panels.
    WDCpnlCommon->setVisible(v.commonShown);
    WDClblUnsupported->setVisible(!v.commonShown);
    WDCpnlHTTP->setVisible(v.httpShown);
    WDCpnlHTTPManual->setVisible(v.manualShown);
    WDCpnlHTTPManualBasic->setVisible(v.userShown);
    WDCbtnSave->setEnabled(v.saveEnabled);
}

// Button 0 is "Internet", the type that uses the HTTP panel. The proxy handler below tests button
// 2, "Manual", in the same way.
void TWeatherDlg2::WDCrgpProtocolClick() { WDCpnlHTTP->setVisible(WDCrgpProtocol[0]->isChecked()); }
void TWeatherDlg2::WDCrgpProxyTypeClick() { WDCpnlHTTPManual->setVisible(WDCrgpProxyType[2]->isChecked()); }
void TWeatherDlg2::WDCchbProxyManualClick() { WDCpnlHTTPManualBasic->setVisible(WDCchbProxyManual->isChecked()); }

// Collects the fields as the user left them, lets ApplyConnectionEdits put them into the
// configuration, and has the manager take it over through SetConfig. If that fails, the page stays
// open with the entries.
void TWeatherDlg2::WDCbtnSaveClick()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (!downloadReady()) return;
    // Gives the position of the checked button, or -1 if none is checked or the checked one is
    // hidden. isHidden asks for the button's own state, so a button in a hidden panel still
    // counts.
    const auto chosen = [](const auto& radios) {
        for (std::size_t i = 0; i < radios.size(); ++i)
            if (radios[i]->isChecked() && !radios[i]->isHidden()) return static_cast<int>(i);
        return -1;
    };
    ConnectionEdits e;
    e.protocol = chosen(WDCrgpProtocol);
    e.region = chosen(WDCrgpHost);
    e.proxyType = chosen(WDCrgpProxyType);
    // The numbers are passed as typed text; no conversion takes place here.
    e.timeout = WDCledTimeout->text().toStdString();
    e.attachmentSize = WDCledAttSize->text().toStdString();
    e.proxyServer = WDCledProxyServer->text().toStdString();
    e.proxyPort = WDCledProxyPort->text().toStdString();
    e.proxyUser = WDCledProxyUser->text().toStdString();
    e.proxyPassword = WDCledProxyPassword->text().toStdString();
    e.manualLogin = WDCchbProxyManual->isChecked();
    e.httpShown = !WDCpnlHTTP->isHidden();
    // An inner panel can be unhidden itself while its outer one is hidden, so each flag includes
    // the one before. With "E-Mail" chosen all three are false.
    e.manualShown = e.httpShown && !WDCpnlHTTPManual->isHidden();
    e.userShown = e.manualShown && !WDCpnlHTTPManualBasic->isHidden();
    ApplyConnectionEdits(dl->Config, e);
    if (!DownloadSucceeded(dl->SetConfig())) {
        showDownloadError();
        return;
    }
    showDataSubPage(TabDataSetupReq);
    // Filling the page again renews the caption of the start button, which depends on the protocol
    // just saved.
    InitRequestSetupPage();
}

void TWeatherDlg2::WDCbtnBackClick()
{
    // The entries are dropped: the fields are read on saving alone, and ShowConnectionConfig fills
    // them from the configuration the next time.
    showDataSubPage(TabDataSetupReq);
    InitRequestSetupPage();
}

// Paints the two labels again in the present colour scheme, keeping their warning state. A label
// not built yet is null, and one that paintLabel has not touched has no valid property; both are
// passed over.
void TWeatherDlg2::colourWarningLabels()
{
    for (QLabel* l : {WDSlblEstSize, WDSlblAreaDegrees})
        if (l != nullptr)
            if (const QVariant warning = l->property("warning"); warning.isValid()) paintLabel(l, warning.toBool());
}

}  // namespace orveld
