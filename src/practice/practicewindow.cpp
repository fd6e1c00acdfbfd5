/*
 * Lays four pages on a stacked widget (set-up, question, review before finish, summary, in the
 * order of the Page values that index them) and drives one practice::Session, which does all
 * drawing, grading and writing. A choice in the Practice menu (choose) first offers to continue an
 * interrupted session, then shows the set-up page. Start opens the session on the question page;
 * Finish goes through the review page to finish() and the summary. Each handler calls the session,
 * passes any store::DatabaseError to the Application, and touches widgets only while isLoaded()
 * still holds. The m_showing flag marks the window's own filling of controls, so that their
 * signals are not taken as the candidate's answers.
 */
#include "practicewindow.h"

#include "access.h"
#include "application.h"
#include "exhibitnavigation.h"
#include "ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clock.h"
#include "names.h"

#include <cmath>

namespace vextor {

using practice::Source;

namespace {

// The program's look: the exam window's grey, its fonts and its text boxes.
const QColor background(224, 224, 224);
// Green for right answers and the key's marks, red for wrong ones, for a refusal beside Start and
// for weak rows of the summary table.
const QColor rightColour(0, 110, 40);
const QColor wrongColour(170, 0, 0);

// Seconds of a timed session between two writes of where it stands.
constexpr qint64 ProgressSeconds = 15;

// Minutes left at which a timed session is announced once, besides time up.
const int announcedMinutes[] = {15, 5, 1};

// The navigator's cells: the colour says it at a glance, the words say it in any case.
const struct
{
    // Indexed by int(Mark), so the rows must stay in the enum's order Unanswered, Answered, Right,
    // Wrong. colour paints the cell; word is its second line and what a screen reader hears,
    // except for Unanswered, whose empty word is spoken as "unanswered".
    QColor colour;
    const char *word;
} markLooks[] = {
    {QColor(255, 255, 255), ""},          // Mark::Unanswered
    {QColor(205, 222, 250), "answered"},  // Mark::Answered
    {QColor(200, 236, 200), "right"},     // Mark::Right
    {QColor(250, 208, 208), "wrong"},     // Mark::Wrong
};

// The long date of the user's locale, used for the exam date, the next due date and each missed
// question's due date.
QString dateText(const QDate &date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

// An empty rect leaves the placing to the row layout the button is added to.
QPushButton *addButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption)
{
    QPushButton *button = ui::button(parent, QString::fromLatin1(name), caption, QRect());
    row->addWidget(button);
    return button;
}

// Wraps by default; the position and mark labels turn wrapping off again to stay on one line.
QLabel *plainLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    QLabel *label = ui::label(parent, name, text, QRect());
    label->setWordWrap(true);
    return label;
}

// The question, explanation and missed-questions boxes share this: read-only Courier New 9.75 on
// white, with a name for screen readers.
QPlainTextEdit *readOnlyText(QWidget *parent, const char *name, const QString &accessibleName)
{
    QPlainTextEdit *box = ui::textBox(parent, QString::fromLatin1(name), QString(), QRect());
    box->setReadOnly(true);
    box->setFont(ui::font(ui::CourierNew, 9.75));
    ui::setBackground(box, Qt::white);
    a11y::describe(box, accessibleName);
    return box;
}

// The review page's unanswered and flagged lists; each item carries its question's position under
// Qt::UserRole.
QListWidget *questionList(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(accessibleName);
    return list;
}

// For k 3 and n 20: "Question 3 of 20", used both as the label's text and as its accessible name.
QString positionText(int k, int n)
{
    return QStringLiteral("Question %1 of %2").arg(k).arg(n);
}

// The answers ticked, or keyed, by their texts, as the wrong-answer review lists them.
QString answerTexts(const PracticeQuestion &question, int bits)
{
    QStringList texts;
    // Walks the answers in the question's own numbering from 1 and keeps those whose answerBit is
    // set in bits. Texts after the first start on a new line indented by four spaces; the callers
    // put the same "\n    " before the first, so every answer lines up.
    for (int n = 1; n <= question.answers.size(); ++n) {
        if (bits & answerBit(n))
            texts << question.answers.at(n - 1);
    }
    return texts.join(QStringLiteral("\n    "));
}

} // namespace

// The announcer belongs to the window itself, not to the form, so it exists before any page is
// built and after the form is unloaded.
PracticeWindow::PracticeWindow(Application &app)
    : Window(app, names::frmPractice)
    , m_announcer(new Announcer(this))
{
    m_announcer->setObjectName(QStringLiteral("announcer"));
}

PracticeWindow::~PracticeWindow() = default;

// The pages must be added in Page order, since page() and showPage() use the stack's index as the
// Page value.
QWidget *PracticeWindow::createForm()
{
    QWidget *form = newForm(Frame::Maximized, QStringLiteral("Practice"));
    form->setFont(ui::font(ui::SansSerif, 8.25));
    ui::setBackground(form, background);
    auto *layout = new QVBoxLayout(form);
    m_pages = new QStackedWidget(form);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages);
    m_pages->addWidget(createSetupPage());
    m_pages->addWidget(createQuestionPage());
    m_pages->addWidget(createReviewPage());
    m_pages->addWidget(createSummaryPage());

    // Ticks Timer1_Timer; started only by showSession() for a session with time allowed, and
    // stopped by showSetup(), finishSession() and unloadStep().
    m_timer = ui::timer(form);
    connect(m_timer, &QTimer::timeout, this, &PracticeWindow::Timer1_Timer);
    // Ctrl+T is made on the whole form, so the time left can be asked for from any page.
    auto *timeLeft = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), form);
    connect(timeLeft, &QShortcut::activated, this, &PracticeWindow::tellTimeLeft);
    return form;
}

// --- Set-up ------------------------------------------------------------------------------

QWidget *PracticeWindow::createSetupPage()
{
    // The radio buttons are appended to m_sources in the order Due, Weakest, Custom, Flagged,
    // BlueprintMock, which is Source's order: setupFromControls() and showSetup() go between the
    // two by index.
    const EditionProfile &profile = app().profile();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageSetup"));
    auto *layout = new QVBoxLayout(page);

    auto *sources = new QGroupBox(QStringLiteral("Questions from"), page);
    sources->setObjectName(QStringLiteral("grpSource"));
    auto *grid = new QGridLayout(sources);
    // Switching radio buttons toggles the old one off and the new one on, so only the one turned
    // on reacts and the choice is looked at once per change.
    auto option = [&](const char *name, const QString &caption) {
        auto *button = new QRadioButton(caption, sources);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                optSource_Click();
        });
        m_sources.append(button);
        return button;
    };
    grid->addWidget(option("optDue", QStringLiteral("Due for re&view")), 0, 0);
    grid->addWidget(option("optWeakest", QStringLiteral("The &weakest objectives:")), 1, 0);
    auto *weakestRow = new QHBoxLayout;
    m_weakest = new QSpinBox(sources);
    m_weakest->setObjectName(QStringLiteral("spnWeakest"));
    // The count of weakest objectives runs from 1 to 20; each change is previewed at once, so the
    // label beside it names the objectives that would now be chosen.
    m_weakest->setRange(1, 20);
    m_weakest->setValue(practice::DefaultWeakest);
    m_weakest->setAccessibleName(QStringLiteral("How many of the weakest objectives"));
    connect(m_weakest, &QSpinBox::valueChanged, this, [this] { showSetupState(); });
    weakestRow->addWidget(m_weakest);
    m_lblWeakest = plainLabel(sources, QStringLiteral("lblWeakest"));
    weakestRow->addWidget(m_lblWeakest, 1);
    grid->addLayout(weakestRow, 1, 1);
    grid->addWidget(option("optCustom", QStringLiteral("C&hosen domains and objectives:")), 2, 0, Qt::AlignTop);
    m_objectives = new QTreeWidget(sources);
    m_objectives->setObjectName(QStringLiteral("treObjectives"));
    m_objectives->setAccessibleName(QStringLiteral("Domains and objectives"));
    m_objectives->setHeaderHidden(true);
    m_objectives->setMinimumHeight(120);
    // fillObjectives() sets many check states and texts at once under m_showing; only the
    // candidate's own ticks re-preview the choice.
    connect(m_objectives, &QTreeWidget::itemChanged, this, [this] {
        if (!m_showing)
            showSetupState();
    });
    grid->addWidget(m_objectives, 2, 1);
    grid->addWidget(option("optFlagged", QStringLiteral("F&lagged questions")), 3, 0);
    grid->addWidget(option("optMock", QStringLiteral("&Blueprint mock exam")), 4, 0);
    // The mock's figures come from the edition profile, so this line shows the exam length and
    // minutes that the mock will use.
    grid->addWidget(plainLabel(sources, QStringLiteral("lblMock"),
                               QStringLiteral("%1 questions from the whole pool in the blueprint's shares, %2 minutes, "
                                              "feedback at the end, recorded in the history.")
                                   .arg(profile.examLength)
                                   .arg(profile.examMinutes)),
                    4, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(sources, 1);

    auto *how = new QGroupBox(QStringLiteral("How"), page);
    how->setObjectName(QStringLiteral("grpHow"));
    auto *form = new QFormLayout(how);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_count = new QSpinBox(how);
    m_count->setObjectName(QStringLiteral("spnCount"));
    // From 1 to 999 questions; the preview's note says when the chosen pool holds fewer than
    // asked.
    m_count->setRange(1, 999);
    m_count->setValue(practice::DefaultCount);
    connect(m_count, &QSpinBox::valueChanged, this, [this] { showSetupState(); });
    form->addRow(QStringLiteral("&Number of questions:"), m_count);
    m_feedback = new QComboBox(how);
    m_feedback->setObjectName(QStringLiteral("cboFeedback"));
    // Index 0 is Feedback::AtOnce and index 1 is Feedback::AtEnd, as setupFromControls() reads
    // them.
    m_feedback->addItems({QStringLiteral("At once, after each Check"), QStringLiteral("At the end (exam conditions)")});
    form->addRow(QStringLiteral("&Feedback:"), m_feedback);
    m_timing = new QComboBox(how);
    m_timing->setObjectName(QStringLiteral("cboTiming"));
    // The mock exams' pace in whole seconds per question: with 90 minutes and 65 questions, 5400 /
    // 65 = 83.08, shown as 83. qMax(1, …) keeps an exam length of 0 from dividing by zero.
    const int pace = int(std::lround(profile.examMinutes * 60.0 / qMax(1, profile.examLength)));
    // The four items follow Timing's order None, Pace, PaceAndAHalf, DoublePace, as
    // setupFromControls() turns the index into the value.
    m_timing->addItems({QStringLiteral("None"), QStringLiteral("The mock exams' pace (%1 seconds a question)").arg(pace),
                        QStringLiteral("That pace \u00d7 1.5"), QStringLiteral("That pace \u00d7 2")});
    form->addRow(QStringLiteral("&Time:"), m_timing);
    m_shuffle = new QCheckBox(QStringLiteral("Sh&uffle the answers"), how);
    m_shuffle->setObjectName(QStringLiteral("chkShuffle"));
    m_shuffle->setChecked(true);
    form->addRow(QString(), m_shuffle);
    m_candidate = new QLineEdit(how);
    m_candidate->setObjectName(QStringLiteral("txtCandidate"));
    m_candidate->setMaxLength(100);
    form->addRow(QStringLiteral("N&ame in the history:"), m_candidate);
    // The label QFormLayout made for the name field, kept so that the whole row, not only the
    // field, can be hidden when the mock is not chosen.
    m_candidateRow = form->labelForField(m_candidate);
    layout->addWidget(how);

    auto *schedule = new QGroupBox(QStringLiteral("Schedule"), page);
    schedule->setObjectName(QStringLiteral("grpSchedule"));
    auto *scheduleRow = new QHBoxLayout(schedule);
    m_lblSchedule = plainLabel(schedule, QStringLiteral("lblSchedule"));
    scheduleRow->addWidget(m_lblSchedule, 1);
    QPushButton *examDate = addButton(schedule, scheduleRow, "cmdExamDate", QStringLiteral("Exam da&te..."));
    connect(examDate, &QPushButton::clicked, this, &PracticeWindow::cmdExamDate_Click);
    auto *lblRetention = new QLabel(QStringLiteral("Desired &retention:"), schedule);
    lblRetention->setObjectName(QStringLiteral("lblRetention"));
    scheduleRow->addWidget(lblRetention);
    m_retention = new QSpinBox(schedule);
    m_retention->setObjectName(QStringLiteral("spnRetention"));
    // Retention is shown in whole per cent: a stored 0.9 shows as 90 %, and the range is fsrs's
    // bounds times 100, rounded.
    m_retention->setRange(int(std::lround(fsrs::MinRetention * 100)), int(std::lround(fsrs::MaxRetention * 100)));
    m_retention->setSuffix(QStringLiteral(" %"));
    m_retention->setToolTip(QStringLiteral("How sure of recall a question is when it comes due again"));
    lblRetention->setBuddy(m_retention);
    // Every change is written at once; showSchedule() blocks this signal while it puts the stored
    // value in, so showing never writes.
    connect(m_retention, &QSpinBox::valueChanged, this, &PracticeWindow::retention_Changed);
    scheduleRow->addWidget(m_retention);
    layout->addWidget(schedule);

    auto *buttons = new QHBoxLayout;
    m_lblReason = plainLabel(page, QStringLiteral("lblReason"));
    // Red to start with; showSetupState() turns it black when it holds only a note and no refusal.
    ui::setForeground(m_lblReason, wrongColour);
    buttons->addWidget(m_lblReason, 1);
    m_weakestInstead = addButton(page, buttons, "cmdWeakestInstead",
                                 QStringLiteral("Practise the weakest &objectives instead"));
    connect(m_weakestInstead, &QPushButton::clicked, this, &PracticeWindow::cmdWeakestInstead_Click);
    m_start = addButton(page, buttons, "cmdStart", QStringLiteral("&Start"));
    connect(m_start, &QPushButton::clicked, this, &PracticeWindow::cmdStart_Click);
    QPushButton *close = addButton(page, buttons, "cmdClose", QStringLiteral("&Close"));
    connect(close, &QPushButton::clicked, this, &PracticeWindow::cmdClose_Click);
    layout->addLayout(buttons);
    return page;
}

// Replaces any session held. The clock asks app().now() on each call, so the session's time
// follows the Application's clock and never the system's.
void PracticeWindow::newSession()
{
    m_session = std::make_unique<practice::Session>(app().profile(), app().database(), [this] { return app().now(); },
                                                    app().random());
}

// An open session that is not finished is simply shown again, whatever source is asked. Otherwise
// an interrupted session is offered: Yes continues it, and if resuming fails the set-up page
// follows with the interrupted row left in place; No discards it. A form that already existed is
// refreshed here with showSetup(); a form built afresh by show() is filled by loadStep(), which
// reads m_source set just before.
void PracticeWindow::choose(Source source)
{
    if (m_session && m_session->isOpen() && !m_session->isFinished()) {
        show(name());
        return;
    }
    practice::Interrupted found;
    if (const store::DatabaseError error = practice::Session::findInterrupted(app().database(), &found);
        error.isError())
        reportError(error);
    // found stays false when findInterrupted() fails, so an error leads straight on to the set-up
    // page.
    if (found.found) {
        const auto answer =
            app().message(QStringLiteral("A practice session was interrupted after %1 of %2 questions. Continue it?")
                              .arg(found.answered)
                              .arg(found.questions),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer == QMessageBox::Yes && resumeInterrupted())
            return;
        if (answer != QMessageBox::Yes) {
            if (const store::DatabaseError error = practice::Session::discardInterrupted(app().database());
                error.isError())
                reportError(error);
        }
    }
    m_source = source;
    const bool loaded = isLoaded();
    show(name());
    if (loaded && isLoaded())
        showSetup(source);
}

// Builds a fresh session and resumes into it. On an error, or when no session could be opened, the
// session object is dropped and false is returned, so that choose() goes on to the set-up page.
bool PracticeWindow::resumeInterrupted()
{
    newSession();
    if (const store::DatabaseError error = m_session->resume(); error.isError() || !m_session->isOpen()) {
        reportError(error);
        m_session.reset();
        return false;
    }
    // Same pattern as choose(): a form that existed before show() is shown the session here; a
    // form built afresh gets it from loadStep().
    const bool loaded = isLoaded();
    show(name());
    if (loaded && isLoaded())
        showSession();
    return true;
}

// Runs on a freshly built form: an open, unfinished session goes on at its question; none, or a
// finished one, gives the set-up page for m_source.
void PracticeWindow::loadStep()
{
    if (m_session && m_session->isOpen() && !m_session->isFinished())
        showSession();
    else
        showSetup(m_source);
}

// m_savedAt starts at the time already used, so a resumed session's next progress write comes 15
// seconds later rather than at once. m_lastLeft of -1 is never above a threshold, so the first
// tick announces nothing: a session resumed with 4 minutes left does not hear "5 minutes left".
void PracticeWindow::showSession()
{
    m_savedAt = m_session->secondsUsed();
    // The objectives' titles, for a session continued before the set-up page was seen.
    if (m_objectiveTitles.isEmpty())
        fillObjectives();
    m_lastLeft = -1;
    if (m_session->secondsAllowed() > 0)
        m_timer->start();
    showPage(Page::Question);
    showQuestion();
    focusFirstAnswer();
}

// The source's radio button is set with its signal blocked, so the choice is previewed only once,
// by showSetupState() after showSchedule(), and not also by optSource_Click().
void PracticeWindow::showSetup(Source source)
{
    if (!m_session)
        newSession();
    m_timer->stop();
    fillObjectives();
    {
        const QSignalBlocker block(m_sources.at(int(source)));
        m_sources.at(int(source))->setChecked(true);
    }
    // The others go off as radio buttons do, without a second look at the choice.
    showPage(Page::Setup);
    showSchedule();
    showSetupState();
}

// The titles are refreshed even without a form, so that objectiveText() can name objectives for a
// session resumed before the set-up page was seen. The tree is then rebuilt under m_showing so
// that its itemChanged signals do not preview each change.
void PracticeWindow::fillObjectives()
{
    if (!m_session)
        newSession();
    QList<practice::ObjectiveChoice> choices;
    if (const store::DatabaseError error = m_session->objectives(&choices); error.isError())
        reportError(error);
    m_objectiveTitles.clear();
    for (const practice::ObjectiveChoice &choice : std::as_const(choices))
        m_objectiveTitles.insert(choice.objective, choice.title);
    if (!isLoaded())
        return;

    const QScopedValueRollback<bool> showing(m_showing, true);
    m_objectives->clear();
    QTreeWidgetItem *domain = nullptr;
    int domainNumber = -1;
    int domainQuestions = 0;
    // A domain's total is known only after its last objective, so the text is written when the
    // next domain starts and once after the loop: objectives of 12 and 8 questions give "Domain 1
    // (20 questions)".
    auto closeDomain = [&] {
        if (domain)
            domain->setText(0, QStringLiteral("Domain %1 (%2 questions)").arg(domainNumber).arg(domainQuestions));
    };
    // objectives() gives the choices domain by domain; a new domain row starts whenever the domain
    // number changes from the previous choice.
    for (const practice::ObjectiveChoice &choice : std::as_const(choices)) {
        if (!domain || choice.domain != domainNumber) {
            closeDomain();
            domain = new QTreeWidgetItem(m_objectives);
            // Auto-tristate: the domain shows Checked when every objective is ticked and
            // PartiallyChecked when some are, and ticking the domain ticks all its objectives.
            domain->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            domain->setCheckState(0, Qt::Unchecked);
            domain->setData(0, Qt::UserRole, choice.domain);
            domainNumber = choice.domain;
            domainQuestions = 0;
        }
        auto *item = new QTreeWidgetItem(domain);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Domain rows carry their number and objective rows their "N.M" key under Qt::UserRole,
        // which setupFromControls() reads back.
        item->setData(0, Qt::UserRole, choice.objective);
        item->setText(0, QStringLiteral("%1 %2 (%3 questions)").arg(choice.objective, choice.title).arg(choice.questions));
        domainQuestions += choice.questions;
    }
    closeDomain();
    m_objectives->expandAll();
}

// The source is the index of the ticked radio button. A fully ticked domain is sent as the domain
// alone and its objectives are skipped; a partly ticked domain sends only its ticked objectives.
// With all of domain 2 ticked: domains {2}; with only 2.1 ticked: objectives {"2.1"}. The tree is
// read whatever the source; the lists matter only to Source::Custom.
practice::Setup PracticeWindow::setupFromControls() const
{
    practice::Setup setup;
    for (int i = 0; i < m_sources.size(); ++i) {
        if (m_sources.at(i)->isChecked())
            setup.source = Source(i);
    }
    setup.count = m_count->value();
    setup.weakest = m_weakest->value();
    for (int d = 0; d < m_objectives->topLevelItemCount(); ++d) {
        const QTreeWidgetItem *domain = m_objectives->topLevelItem(d);
        if (domain->checkState(0) == Qt::Checked) {
            setup.domains << domain->data(0, Qt::UserRole).toInt();
            continue;
        }
        for (int o = 0; o < domain->childCount(); ++o) {
            if (domain->child(o)->checkState(0) == Qt::Checked)
                setup.objectives << domain->child(o)->data(0, Qt::UserRole).toString();
        }
    }
    setup.feedback = m_feedback->currentIndex() == 1 ? practice::Feedback::AtEnd : practice::Feedback::AtOnce;
    // qBound keeps the index inside Timing's four values, so an index of -1 from an empty combo
    // box gives Timing::None.
    setup.timing = practice::Timing(qBound(0, m_timing->currentIndex(), 3));
    setup.shuffle = m_shuffle->isChecked();
    // The name is trimmed, so spaces alone give an empty candidate name.
    setup.candidate = m_candidate->text().trimmed();
    return setup;
}

// Skipped while the window is filling controls itself; showSetup() previews once at its end.
void PracticeWindow::optSource_Click()
{
    if (isLoaded() && !m_showing)
        showSetupState();
}

// Enables only the controls the chosen source uses; the mock fixes count, feedback and timing, so
// theirs are disabled, and only the mock shows the name row. The preview then decides what is said
// beside Start and whether Start is enabled.
void PracticeWindow::showSetupState()
{
    if (!isLoaded() || !m_session)
        return;
    const practice::Setup setup = setupFromControls();
    const bool mock = setup.source == Source::BlueprintMock;
    m_weakest->setEnabled(setup.source == Source::Weakest);
    m_objectives->setEnabled(setup.source == Source::Custom);
    m_count->setEnabled(!mock);
    m_feedback->setEnabled(!mock);
    m_timing->setEnabled(!mock);
    m_candidate->setVisible(mock);
    if (m_candidateRow)
        m_candidateRow->setVisible(mock);

    practice::Preview preview;
    if (const store::DatabaseError error = m_session->preview(setup, &preview); error.isError()) {
        reportError(error);
        if (!isLoaded())
            return;
    }
    // Names the objectives Weakest would take now, for example "now 1.2 <title>; 3.4 <title>",
    // shown only while that source is chosen.
    QStringList weakest;
    for (const QString &objective : std::as_const(preview.weakestObjectives))
        weakest << objectiveText(objective);
    m_lblWeakest->setText(setup.source == Source::Weakest && !weakest.isEmpty()
                              ? QStringLiteral("now %1").arg(weakest.join(QStringLiteral("; ")))
                              : QString());
    // A refusal wins over a note: a refusal is red and disables Start, a note is black and leaves
    // Start enabled.
    const QString said = preview.reason.isEmpty() ? preview.note : preview.reason;
    m_lblReason->setText(said);
    ui::setForeground(m_lblReason, preview.reason.isEmpty() ? QColor(Qt::black) : wrongColour);
    m_start->setEnabled(preview.reason.isEmpty());
    // A screen reader on the disabled button hears why.
    m_start->setAccessibleDescription(said);
    // Shown only when the preview offers it, which the header ties to Source::Due with nothing
    // due.
    m_weakestInstead->setVisible(preview.offerWeakest);
}

// The count due today comes from previewing a Due setup of its own, whatever source is chosen, so
// the schedule line does not depend on the controls.
void PracticeWindow::showSchedule()
{
    practice::Settings settings;
    if (const store::DatabaseError error = practice::readSettings(app().database(), &settings); error.isError())
        reportError(error);
    if (!isLoaded())
        return;
    practice::Setup due;
    due.source = Source::Due;
    practice::Preview preview;
    m_session->preview(due, &preview);
    QString text = QStringLiteral("Due for review today: %1.").arg(preview.available);
    text += settings.examDate.isValid() ? QStringLiteral(" Your exam: %1.").arg(dateText(settings.examDate))
                                        : QStringLiteral(" No exam date set.");
    m_lblSchedule->setText(text);
    // The stored retention is put in with the signal blocked, so showing it does not write it back
    // through retention_Changed().
    const QSignalBlocker block(m_retention);
    m_retention->setValue(int(std::lround(settings.retention * 100)));
}

// The spin box's whole per cent becomes a fraction: 85 is written as 0.85. A refusal is shown as a
// warning and the spin box keeps its value.
void PracticeWindow::retention_Changed(int percent)
{
    QString refusal;
    if (const store::DatabaseError error = practice::setRetention(app().database(), percent / 100.0, &refusal);
        error.isError())
        reportError(error);
    else if (!refusal.isEmpty())
        app().message(refusal, QMessageBox::Ok, QMessageBox::Warning);
}

// Ticking the radio button sends toggled, so the weakest objectives are previewed; for that source
// the preview does not offer the button, so it goes away again.
void PracticeWindow::cmdWeakestInstead_Click()
{
    if (isLoaded())
        m_sources.at(int(Source::Weakest))->setChecked(true);
}

// The dialogue may have set or cleared the date, so the schedule line and the preview are shown
// again, but only while the set-up page is the one on screen.
void PracticeWindow::cmdExamDate_Click()
{
    askExamDate(app());
    if (isLoaded() && page() == Page::Setup) {
        showSchedule();
        showSetupState();
    }
}

// A refused start leaves the session closed; showSetupState() then shows the reason the preview
// gives. The message on an unwritable file is shown once for the window's life, not at every
// start.
void PracticeWindow::cmdStart_Click()
{
    if (!isLoaded() || !m_session)
        return;
    practice::Preview preview;
    const store::DatabaseError error = m_session->start(setupFromControls(), &preview);
    if (error.isError())
        reportError(error);
    if (!isLoaded())
        return;
    if (!m_session->isOpen()) {
        showSetupState();
        return;
    }
    if (!m_session->saves() && !m_notSavedSaid) {
        m_notSavedSaid = true;
        app().message(QStringLiteral("The file %1 cannot be written here. You can practise, but your answers, flags "
                                     "and schedule will not be kept.")
                          .arg(app().database().path()),
                      QMessageBox::Ok, QMessageBox::Information);
    }
    showSession();
}

// Goes through closeBox(), which asks before leaving an unfinished session.
void PracticeWindow::cmdClose_Click()
{
    closeBox();
}

// --- Question ----------------------------------------------------------------------------

QWidget *PracticeWindow::createQuestionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageQuestion"));
    auto *layout = new QVBoxLayout(page);

    auto *top = new QHBoxLayout;
    m_lblPosition = plainLabel(page, QStringLiteral("lblPosition"));
    m_lblPosition->setWordWrap(false);
    m_lblPosition->setFont(ui::font(ui::SansSerif, 9.75, true));
    top->addWidget(m_lblPosition);
    m_lblObjective = plainLabel(page, QStringLiteral("lblObjective"));
    top->addWidget(m_lblObjective, 1);
    // Hidden by showClock() for an untimed session; fixed size so that the changing text does not
    // move the labels beside it.
    m_lblClock = ui::clock(page, QRect(), QStringLiteral("Time left"));
    m_lblClock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_lblClock);
    layout->addLayout(top);

    auto *questionRow = new QHBoxLayout;
    m_question = readOnlyText(page, "txtQuestion", QStringLiteral("Question"));
    questionRow->addWidget(m_question, 1);
    // Shown only for a question that has an exhibit; see showQuestion().
    m_exhibit = ui::button(page, QStringLiteral("cmdExhibit"), QStringLiteral("E&xhibit"), QRect());
    connect(m_exhibit, &QPushButton::clicked, this, &PracticeWindow::cmdExhibit_Click);
    questionRow->addWidget(m_exhibit, 0, Qt::AlignTop);
    layout->addLayout(questionRow, 2);

    auto *answers = new QGridLayout;
    answers->setColumnStretch(1, 1);
    // One row per possible answer, up to MaxAnswers; rows a question lacks are hidden by
    // showAnswers(). The three lists stay parallel: index i holds shown answer i + 1.
    for (int n = 1; n <= MaxAnswers; ++n) {
        auto *box = qobject_cast<ChoiceBox *>(ui::check(page, QStringLiteral("chkAnswer%1").arg(n), QRect()));
        box->setAccessibleDescription(QStringLiteral("Ticked: chosen. Key %1 ticks or clears it.").arg(n));
        // Passes the shown number, which the session maps to the question's own numbering.
        connect(box, &QCheckBox::toggled, this, [this, n](bool ticked) { chkAnswer_Toggled(n, ticked); });
        QLabel *text = plainLabel(page, QStringLiteral("lblAnswer%1").arg(n));
        text->setFont(ui::font(ui::CourierNew, 9.75));
        text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        text->setMargin(3);
        ui::setBackground(text, Qt::white);
        // A click on the text ticks as a click on the box does.
        text->installEventFilter(this);
        QLabel *mark = plainLabel(page, QStringLiteral("lblMark%1").arg(n));
        mark->setWordWrap(false);
        mark->setFont(ui::font(ui::SansSerif, 8.25, true));
        answers->addWidget(box, n - 1, 0, Qt::AlignTop);
        answers->addWidget(text, n - 1, 1);
        answers->addWidget(mark, n - 1, 2, Qt::AlignTop);
        m_answerBoxes << box;
        m_answerTexts << text;
        m_answerMarks << mark;
        // Keys that only add: a digit ticks or clears its answer as a click does.
        auto *digit = new QShortcut(QKeySequence(Qt::Key_0 + n), page);
        // Active only while the focus is within the question page, so the digits do nothing on the
        // other pages. The shortcut for answer n is Qt::Key_0 + n: the 3 key for the third.
        digit->setContext(Qt::WidgetWithChildrenShortcut);
        connect(digit, &QShortcut::activated, this, [this, n] {
            ChoiceBox *target = m_answerBoxes.at(n - 1);
            if (target->isVisible() && !target->isReadOnly())
                target->click();
        });
    }
    layout->addLayout(answers);

    auto *marks = new QHBoxLayout;
    m_unsure = new QCheckBox(QStringLiteral("I was &unsure"), page);
    m_unsure->setObjectName(QStringLiteral("chkUnsure"));
    m_unsure->setAccessibleDescription(QStringLiteral("A right answer you were unsure of comes back sooner"));
    connect(m_unsure, &QCheckBox::toggled, this, &PracticeWindow::chkUnsure_Toggled);
    marks->addWidget(m_unsure);
    m_flag = new QCheckBox(QStringLiteral("&Flag (Ctrl+F)"), page);
    m_flag->setObjectName(QStringLiteral("chkFlag"));
    m_flag->setAccessibleName(QStringLiteral("Flag"));
    m_flag->setAccessibleDescription(QStringLiteral("Flagged questions are kept for Practice, Flagged Questions"));
    connect(m_flag, &QCheckBox::toggled, this, &PracticeWindow::chkFlag_Toggled);
    marks->addWidget(m_flag);
    marks->addStretch();
    layout->addLayout(marks);

    m_lblFeedback = plainLabel(page, QStringLiteral("lblFeedback"));
    m_lblFeedback->setFont(ui::font(ui::SansSerif, 9.75, true));
    layout->addWidget(m_lblFeedback);
    m_explanation = readOnlyText(page, "txtExplanation", QStringLiteral("Explanation"));
    layout->addWidget(m_explanation, 3);
    // Takes the room the explanation and the navigator leave, so that a short question
    // keeps its answers near it.
    m_filler = new QWidget(page);
    m_filler->setObjectName(QStringLiteral("filler"));
    layout->addWidget(m_filler, 3);

    auto *buttons = new QHBoxLayout;
    m_previous = addButton(page, buttons, "cmdPrevious", QStringLiteral("&Previous"));
    m_next = addButton(page, buttons, "cmdNext", QStringLiteral("&Next"));
    m_check = addButton(page, buttons, "cmdCheck", QStringLiteral("&Check"));
    // Enter runs enterPressed(), which checks when there is something to check.
    m_check->setToolTip(QStringLiteral("Enter"));
    QPushButton *navigator = addButton(page, buttons, "cmdNavigator", QStringLiteral("Na&vigator (F6)"));
    buttons->addStretch();
    QPushButton *finish = addButton(page, buttons, "cmdFinish", QStringLiteral("F&inish..."));
    layout->addLayout(buttons);
    connect(m_previous, &QPushButton::clicked, this, &PracticeWindow::cmdPrevious_Click);
    connect(m_next, &QPushButton::clicked, this, &PracticeWindow::cmdNext_Click);
    connect(m_check, &QPushButton::clicked, this, &PracticeWindow::cmdCheck_Click);
    connect(navigator, &QPushButton::clicked, this, &PracticeWindow::cmdNavigator_Click);
    connect(finish, &QPushButton::clicked, this, &PracticeWindow::cmdFinish_Click);

    // The navigator: a grid of every question, under the buttons while it is open.
    m_navigator = new QTableWidget(page);
    m_navigator->setObjectName(QStringLiteral("tblNavigator"));
    m_navigator->setAccessibleName(QStringLiteral("Navigator"));
    m_navigator->setAccessibleDescription(QStringLiteral("Arrow keys move, Enter goes to the question, Escape closes"));
    m_navigator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_navigator->setSelectionMode(QAbstractItemView::SingleSelection);
    m_navigator->horizontalHeader()->hide();
    m_navigator->verticalHeader()->hide();
    // Tab leaves the grid instead of moving between cells; the arrow keys move within it.
    m_navigator->setTabKeyNavigation(false);
    // The window's eventFilter() closes the navigator on Escape.
    m_navigator->installEventFilter(this);
    m_navigator->hide();
    // Cells count row by row from 1: with 10 columns, row 2, column 4 (both from 0) is question
    // 25. The empty cells after the last question give k above count() and are ignored.
    connect(m_navigator, &QTableWidget::cellActivated, this, [this](int row, int column) {
        const int k = row * m_navigator->columnCount() + column + 1;
        if (m_session && k <= m_session->count())
            goTo(k);
    });
    layout->addWidget(m_navigator, 3);

    // Ctrl+F has no handler: it clicks the flag box, so the flag goes through chkFlag_Toggled()
    // exactly as a mouse click does. Return and Enter both lead to enterPressed().
    const struct
    {
        QKeySequence key;
        void (PracticeWindow::*handler)();
    } keys[] = {
        {QKeySequence(Qt::Key_Return), &PracticeWindow::enterPressed},
        {QKeySequence(Qt::Key_Enter), &PracticeWindow::enterPressed},
        {QKeySequence(Qt::CTRL | Qt::Key_F), nullptr},
        {QKeySequence(Qt::Key_F6), &PracticeWindow::cmdNavigator_Click},
    };
    for (const auto &key : keys) {
        auto *shortcut = new QShortcut(key.key, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        if (key.handler)
            connect(shortcut, &QShortcut::activated, this, key.handler);
        else
            connect(shortcut, &QShortcut::activated, m_flag, &QCheckBox::click);
    }
    return page;
}

// Everything is redrawn from the session for its current position. The flag and unsure boxes are
// set under m_showing so that their toggled handlers do not write back what was only shown. Check
// is visible only with feedback at once.
void PracticeWindow::showQuestion()
{
    if (!isLoaded() || !m_session || !m_session->isOpen())
        return;
    const int k = m_session->position();
    const PracticeQuestion &question = m_session->question(k);
    const QString position = positionText(k, m_session->count());
    m_lblPosition->setText(position);
    m_lblPosition->setAccessibleName(position);
    m_lblObjective->setText(question.objective.isEmpty() ? QString()
                                                         : QStringLiteral("Objective %1").arg(objectiveText(question.objective)));
    m_question->setPlainText(question.text);
    m_exhibit->setVisible(!question.exhibit.isEmpty());
    showAnswers(k);
    {
        const QScopedValueRollback<bool> showing(m_showing, true);
        m_flag->setChecked(m_session->isFlagged(k));
        m_unsure->setChecked(m_session->isUnsure(k));
    }
    // Unsure can change only before the answer is graded: once checked or finished it is fixed.
    m_unsure->setEnabled(!m_session->isChecked(k) && !m_session->isFinished());
    showFeedback(k);
    m_previous->setEnabled(k > 1);
    m_next->setEnabled(k < m_session->count());
    m_check->setVisible(m_session->setup().feedback == practice::Feedback::AtOnce);
    m_check->setEnabled(m_session->canCheck());
    showClock();
    if (m_navigator->isVisible())
        showNavigator();
}

// Locked once the question is checked or the session finished. The box is unlocked before its tick
// is set from the session and locked again afterwards; all of it runs under m_showing, so
// chkAnswer_Toggled() ignores the changes.
void PracticeWindow::showAnswers(int k)
{
    const QStringList answers = m_session->shownAnswers(k);
    const bool locked = m_session->isChecked(k) || m_session->isFinished();
    const int key = m_session->shownKey(k);
    const QScopedValueRollback<bool> showing(m_showing, true);
    for (int i = 0; i < MaxAnswers; ++i) {
        const int n = i + 1;
        const bool shown = i < answers.size();
        ChoiceBox *box = m_answerBoxes.at(i);
        QLabel *text = m_answerTexts.at(i);
        QLabel *mark = m_answerMarks.at(i);
        box->setVisible(shown);
        text->setVisible(shown);
        mark->setVisible(shown);
        // Left on a row this question does not have, a tick or mark of the previous question would
        // reappear on a question with more answers.
        if (!shown) {
            // Nothing of another question stays behind a row this one does not have.
            box->setReadOnly(false);
            box->setShown(false);
            text->clear();
            mark->clear();
            continue;
        }
        const QString answer = answers.at(i);
        text->setText(answer);
        box->setAccessibleName(QStringLiteral("Answer %1: ").arg(n) + answer);
        box->setReadOnly(false);
        box->setShown(m_session->isTicked(k, n));
        box->setReadOnly(locked);
        QString said;
        QColor colour = rightColour;
        // Marks appear only after Check: every keyed answer says "The answer" in green, ticked or
        // not; a ticked answer outside the key says "Wrong" in red; the rest say nothing.
        if (m_session->isChecked(k)) {
            if (key & answerBit(n)) {
                said = QStringLiteral("The answer");
            } else if (box->isChecked()) {
                said = QStringLiteral("Wrong");
                colour = wrongColour;
            }
        }
        mark->setText(said);
        ui::setForeground(mark, colour);
    }
}

// The feedback and explanation show only once the question is checked; fillRoom() then decides
// whether the filler takes the freed room.
void PracticeWindow::showFeedback(int k)
{
    const bool checked = m_session->isChecked(k);
    m_lblFeedback->setVisible(checked);
    m_explanation->setVisible(checked);
    fillRoom();
    if (!checked) {
        m_lblFeedback->clear();
        m_explanation->clear();
        return;
    }
    m_lblFeedback->setText(m_session->feedbackText(k));
    ui::setForeground(m_lblFeedback, m_session->isRight(k) ? rightColour : wrongColour);
    m_explanation->setPlainText(m_session->question(k).explanation);
}

// Hidden for a closed or untimed session; otherwise shows secondsLeft() through FormatClock.
void PracticeWindow::showClock()
{
    const bool timed = m_session && m_session->isOpen() && m_session->secondsAllowed() > 0;
    m_lblClock->setVisible(timed);
    if (timed)
        m_lblClock->setText(FormatClock(m_session->secondsLeft()));
}

// Only on the question page and when the first row is shown, so the focus never goes to a hidden
// box.
void PracticeWindow::focusFirstAnswer()
{
    if (isLoaded() && page() == Page::Question && m_answerBoxes.first()->isVisible())
        m_answerBoxes.first()->setFocus(Qt::OtherFocusReason);
}

// A tick refused by the session (checked or finished meanwhile) is undone by redrawing the
// question. A tick taken but not written stays on screen with the error shown; Check's state and
// the navigator follow it.
void PracticeWindow::chkAnswer_Toggled(int shown, bool ticked)
{
    ChoiceBox *box = m_answerBoxes.value(shown - 1);
    // The window's own showing, and a read-only box turning back, are not answers.
    if (m_showing || !m_session || !m_session->isOpen() || !box || box->isReadOnly())
        return;
    store::DatabaseError error;
    const bool taken = m_session->setTick(shown, ticked, &error);
    if (error.isError())
        reportError(error);
    if (!isLoaded())
        return;
    if (!taken) {
        // Checked or finished meanwhile: the box shows what the session holds.
        showQuestion();
        return;
    }
    m_check->setEnabled(m_session->canCheck());
    if (m_navigator->isVisible())
        showNavigator();
}

// The flag is written at once through the session, which keeps it across sessions.
void PracticeWindow::chkFlag_Toggled(bool flagged)
{
    if (m_showing || !m_session || !m_session->isOpen())
        return;
    if (const store::DatabaseError error = m_session->setFlagged(flagged); error.isError())
        reportError(error);
    if (!isLoaded())
        return;
    // What the session holds, should the flag not have been taken.
    const QScopedValueRollback<bool> showing(m_showing, true);
    m_flag->setChecked(m_session->isFlagged(m_session->position()));
    if (m_navigator->isVisible())
        showNavigator();
}

// Handled as the flag is: after the session has been told, the box shows what the session holds,
// so an unsure mark the session did not take goes off again.
void PracticeWindow::chkUnsure_Toggled(bool unsure)
{
    if (m_showing || !m_session || !m_session->isOpen())
        return;
    store::DatabaseError error;
    m_session->setUnsure(unsure, &error);
    if (error.isError())
        reportError(error);
    if (!isLoaded())
        return;
    const QScopedValueRollback<bool> showing(m_showing, true);
    m_unsure->setChecked(m_session->isUnsure(m_session->position()));
}

// goTo() ignores positions outside 1..count, so Previous on the first question does nothing.
void PracticeWindow::cmdPrevious_Click()
{
    if (m_session && m_session->isOpen())
        goTo(m_session->position() - 1);
}

void PracticeWindow::cmdNext_Click()
{
    if (m_session && m_session->isOpen())
        goTo(m_session->position() + 1);
}

// Refused after finish and outside 1..count. The error, if any, is shown but the move stands. It
// also brings the question page back from the review page, whose lists and Back button use it.
void PracticeWindow::goTo(int k)
{
    if (!isLoaded() || !m_session || !m_session->isOpen() || m_session->isFinished() || k < 1
        || k > m_session->count())
        return;
    store::DatabaseError error;
    m_session->goTo(k, &error);
    reportError(error);
    if (!isLoaded())
        return;
    closeNavigator();
    showPage(Page::Question);
    showQuestion();
    focusFirstAnswer();
}

// k is taken before check() so that the announcement speaks the feedback of the question just
// graded. It is spoken only when the check was made.
void PracticeWindow::cmdCheck_Click()
{
    if (!isLoaded() || !m_session || !m_session->canCheck())
        return;
    const int k = m_session->position();
    store::DatabaseError error;
    const bool checked = m_session->check(&error);
    if (error.isError())
        reportError(error);
    if (!isLoaded())
        return;
    showQuestion();
    if (checked)
        m_announcer->announce(m_session->feedbackText(k));
}

// Enter does the next sensible thing, in this order: a focused button of the form is pressed; in
// the navigator, the current cell is opened; otherwise the answer is checked if it can be, a hint
// is spoken when feedback is at once and nothing is ticked yet, and after that Enter moves on. On
// the last question it opens the review page; for example, with feedback at the end, Enter on
// question 20 of 20 opens the review.
void PracticeWindow::enterPressed()
{
    if (!isLoaded() || !m_session || !m_session->isOpen())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (auto *button = qobject_cast<QPushButton *>(focus); button && form()->isAncestorOf(button)) {
        button->click();
        return;
    }
    if (focus == m_navigator) {
        const QModelIndex current = m_navigator->currentIndex();
        if (current.isValid())
            Q_EMIT m_navigator->cellActivated(current.row(), current.column());
        return;
    }
    const int k = m_session->position();
    if (m_session->canCheck())
        cmdCheck_Click();
    else if (m_session->setup().feedback == practice::Feedback::AtOnce && !m_session->isChecked(k))
        m_announcer->announce(QStringLiteral("Tick an answer, then Check."));
    else if (k < m_session->count())
        cmdNext_Click();
    else
        cmdFinish_Click();
}

// Toggles the grid. On opening, the cell of the current question is selected: question 23 with 10
// columns is row 2, column 2, both from 0.
void PracticeWindow::cmdNavigator_Click()
{
    if (!isLoaded() || !m_session || !m_session->isOpen() || page() != Page::Question)
        return;
    if (m_navigator->isVisible()) {
        closeNavigator();
        focusFirstAnswer();
        return;
    }
    showNavigator();
    m_navigator->show();
    fillRoom();
    const int k = m_session->position() - 1;
    m_navigator->setCurrentCell(k / m_navigator->columnCount(), k % m_navigator->columnCount());
    m_navigator->setFocus(Qt::OtherFocusReason);
}

// Hiding it gives its room back to the filler through fillRoom().
void PracticeWindow::closeNavigator()
{
    if (!isLoaded())
        return;
    m_navigator->hide();
    fillRoom();
}

// isVisibleTo(page) rather than isVisible(), so the answer is right also while the page is not the
// one on screen. The filler shows only when neither the explanation nor the navigator takes the
// room.
void PracticeWindow::fillRoom()
{
    QWidget *page = m_filler->parentWidget();
    m_filler->setVisible(!m_explanation->isVisibleTo(page) && !m_navigator->isVisibleTo(page));
}

// Up to 10 columns and as many rows as needed: 65 questions give 10 columns and 7 rows, with the
// last 5 cells of row 7 empty and disabled. The table is resized only when its shape changes, and
// cells already made are reused.
void PracticeWindow::showNavigator()
{
    const int n = m_session->count();
    const int columns = qMax(1, qMin(n, 10));
    const int rows = (n + columns - 1) / columns;
    if (m_navigator->columnCount() != columns || m_navigator->rowCount() != rows) {
        m_navigator->setColumnCount(columns);
        m_navigator->setRowCount(rows);
    }
    const QFontMetrics metrics(m_navigator->font());
    for (int i = 0; i < rows * columns; ++i) {
        const int k = i + 1;
        QTableWidgetItem *item = m_navigator->item(i / columns, i % columns);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_navigator->setItem(i / columns, i % columns, item);
        }
        if (k > n) {
            item->setFlags(Qt::NoItemFlags);
            item->setText(QString());
            continue;
        }
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const practice::Cell cell = m_session->cell(k);
        const auto &look = markLooks[int(cell.mark)];
        // The cell's text is the number over the mark's word (and "flagged"); trimmed, an
        // unanswered, unflagged cell shows the number alone. A screen reader hears, for example,
        // "Question 5, unanswered, flagged, on screen".
        QStringList lines{QString::number(k), QString::fromLatin1(look.word)};
        QStringList said{QStringLiteral("Question %1").arg(k)};
        said << (cell.mark == practice::Mark::Unanswered ? QStringLiteral("unanswered") : QString::fromLatin1(look.word));
        if (cell.flagged) {
            lines << QStringLiteral("flagged");
            said << QStringLiteral("flagged");
        }
        if (k == m_session->position())
            said << QStringLiteral("on screen");
        item->setText(lines.join(QLatin1Char('\n')).trimmed());
        item->setData(Qt::AccessibleTextRole, said.join(QStringLiteral(", ")));
        item->setBackground(look.colour);
        QFont font = m_navigator->font();
        font.setBold(cell.flagged || k == m_session->position());
        item->setFont(font);
    }
    // Wide enough for "answered", the longest mark word, plus one line height of margin; rows take
    // three lines of text (number, mark, flag) and 6 pixels.
    const int cellWidth = metrics.horizontalAdvance(QStringLiteral("answered")) + metrics.height();
    for (int c = 0; c < columns; ++c)
        m_navigator->setColumnWidth(c, cellWidth);
    for (int r = 0; r < rows; ++r)
        m_navigator->setRowHeight(r, metrics.lineSpacing() * 3 + 6);
}

// Opens the exhibit of the question on screen; the button is hidden for questions without one.
void PracticeWindow::cmdExhibit_Click()
{
    if (!isLoaded() || !m_session || !m_session->isOpen())
        return;
    const PracticeQuestion &question = m_session->question(m_session->position());
    openExhibit(*this, question.exhibit, true);
}

// Finish does not end anything yet: it shows the review page, whose own Finish button ends the
// session. The focus goes to the unanswered list so that Enter opens its first question.
void PracticeWindow::cmdFinish_Click()
{
    if (!isLoaded() || !m_session || !m_session->isOpen() || m_session->isFinished())
        return;
    closeNavigator();
    showReview();
    showPage(Page::Review);
    m_unanswered->setFocus(Qt::OtherFocusReason);
}

// Stops itself when there is nothing to time. Each tick refreshes the clock, speaks each threshold
// crossed since the last tick, and ends the session when time is up. The left > 0 test leaves time
// up to its own announcement.
void PracticeWindow::Timer1_Timer()
{
    if (!isLoaded() || !m_session || !m_session->isOpen() || m_session->isFinished()) {
        if (isLoaded())
            m_timer->stop();
        return;
    }
    const qint64 left = m_session->secondsLeft();
    if (page() == Page::Question)
        showClock();
    for (int minutes : announcedMinutes) {
        if (m_lastLeft > minutes * 60 && left <= minutes * 60 && left > 0)
            m_announcer->announce(a11y::spokenDuration(minutes * 60) + QStringLiteral(" left"));
    }
    m_lastLeft = left;
    if (m_session->timeIsUp()) {
        m_announcer->announce(QStringLiteral("Time is up. The practice session has ended."));
        finishSession();
        return;
    }
    // Every 15 s, as the exam window does: a session killed now loses little of its time.
    const qint64 used = m_session->secondsUsed();
    // m_savedAt moves on before the write, so a failing write is tried again 15 seconds later
    // rather than at every tick; the warning is shown once for the window's life.
    if (used - m_savedAt >= ProgressSeconds) {
        m_savedAt = used;
        const store::DatabaseError error = m_session->saveProgress();
        if (error.isError() && !m_progressFailureShown) {
            m_progressFailureShown = true;
            app().message(QStringLiteral("This practice session cannot be continued should the program stop now: "
                                         "where it stands could not be saved.\n\n%1")
                              .arg(error.message()),
                          QMessageBox::Ok, QMessageBox::Warning);
        }
    }
}

// Ctrl+T: speaks the time left, or says that the session is not timed.
void PracticeWindow::tellTimeLeft()
{
    if (!isLoaded() || !m_session || !m_session->isOpen() || m_session->isFinished())
        return;
    if (m_session->secondsAllowed() == 0) {
        m_announcer->announce(QStringLiteral("This session is not timed."));
        return;
    }
    m_announcer->announce(QStringLiteral("Time left: ") + a11y::spokenDuration(m_session->secondsLeft()));
}

// --- Review before Finish ----------------------------------------------------------------

QWidget *PracticeWindow::createReviewPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageReview"));
    auto *layout = new QVBoxLayout(page);
    auto *title = plainLabel(page, QStringLiteral("lblReviewTitle"), QStringLiteral("Before you finish"));
    title->setFont(ui::font(ui::SansSerif, 12, true));
    layout->addWidget(title);
    m_lblReview = plainLabel(page, QStringLiteral("lblReview"));
    layout->addWidget(m_lblReview);

    auto *lists = new QHBoxLayout;
    auto addList = [&](const char *labelName, const QString &caption, const char *name, const QString &accessible) {
        auto *column = new QVBoxLayout;
        auto *label = new QLabel(caption, page);
        label->setObjectName(QString::fromLatin1(labelName));
        QListWidget *list = questionList(page, name, accessible);
        label->setBuddy(list);
        connect(list, &QListWidget::itemActivated, this,
                [this](QListWidgetItem *item) { goTo(item->data(Qt::UserRole).toInt()); });
        column->addWidget(label);
        column->addWidget(list);
        lists->addLayout(column);
        return list;
    };
    m_unanswered = addList("lblUnanswered", QStringLiteral("&Unanswered (Enter goes there):"), "lstUnanswered",
                           QStringLiteral("Unanswered questions"));
    m_flagged = addList("lblFlagged", QStringLiteral("F&lagged (Enter goes there):"), "lstFlagged",
                        QStringLiteral("Flagged questions"));
    layout->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *back = addButton(page, buttons, "cmdBack", QStringLiteral("&Back to the questions"));
    buttons->addStretch();
    QPushButton *end = addButton(page, buttons, "cmdEnd", QStringLiteral("&Finish"));
    connect(back, &QPushButton::clicked, this, &PracticeWindow::cmdBack_Click);
    connect(end, &QPushButton::clicked, this, &PracticeWindow::cmdEnd_Click);
    layout->addLayout(buttons);
    return page;
}

// For 20 questions with 3 unanswered and 2 flagged: "17 of 20 questions answered. Unanswered: 3.
// Flagged: 2." With feedback at the end it also says that Finish grades the answers. The first
// item of each list is made current, so Enter works at once.
void PracticeWindow::showReview()
{
    const QList<int> unanswered = m_session->unanswered();
    const QList<int> flagged = m_session->flagged();
    const int n = m_session->count();
    QString text = QStringLiteral("%1 of %2 questions answered.").arg(n - unanswered.size()).arg(n);
    if (unanswered.isEmpty() && flagged.isEmpty())
        text += QStringLiteral(" None is left unanswered and none is flagged.");
    else
        text += QStringLiteral(" Unanswered: %1. Flagged: %2.").arg(unanswered.size()).arg(flagged.size());
    if (m_session->setup().feedback == practice::Feedback::AtEnd)
        text += QStringLiteral(" Finish grades every answer.");
    m_lblReview->setText(text);
    auto fill = [](QListWidget *list, const QList<int> &positions) {
        list->clear();
        for (int k : positions) {
            auto *item = new QListWidgetItem(QStringLiteral("Question %1").arg(k), list);
            item->setData(Qt::UserRole, k);
        }
        if (list->count() > 0)
            list->setCurrentRow(0);
    };
    fill(m_unanswered, unanswered);
    fill(m_flagged, flagged);
}

// Going to the current position is enough to return to the question page where the candidate was.
void PracticeWindow::cmdBack_Click()
{
    if (m_session && m_session->isOpen() && !m_session->isFinished())
        goTo(m_session->position());
}

// The review page's Finish: the only button that actually ends the session.
void PracticeWindow::cmdEnd_Click()
{
    if (isLoaded() && m_session && m_session->isOpen() && !m_session->isFinished())
        finishSession();
}

// The timer stops first, so no tick comes while the answers are being written. A failed finish is
// reported, but the summary is still shown, saying that nothing was kept. resultsQueued is sent
// only for a mock that was recorded as an attempt.
void PracticeWindow::finishSession()
{
    m_timer->stop();
    if (const store::DatabaseError error = m_session->finish(); error.isError())
        reportError(error);
    else if (m_session->summary().mock && m_session->summary().attempt != 0)
        Q_EMIT app().resultsQueued();  // a blueprint mock's statements wait in the outbox
    if (!isLoaded())
        return;
    closeNavigator();
    showSummary();
    showPage(Page::Summary);
}

// --- Summary -----------------------------------------------------------------------------

QWidget *PracticeWindow::createSummaryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageSummary"));
    auto *layout = new QVBoxLayout(page);
    m_lblScore = plainLabel(page, QStringLiteral("lblScore"));
    m_lblScore->setFont(ui::font(ui::SansSerif, 12, true));
    layout->addWidget(m_lblScore);
    m_lblDue = plainLabel(page, QStringLiteral("lblDue"));
    layout->addWidget(m_lblDue);

    auto *lblByObjective = new QLabel(QStringLiteral("Right and wrong by &objective:"), page);
    lblByObjective->setObjectName(QStringLiteral("lblByObjective"));
    m_byObjective = new QTableWidget(0, 6, page);
    m_byObjective->setObjectName(QStringLiteral("tblByObjective"));
    m_byObjective->setAccessibleName(QStringLiteral("Right and wrong by objective"));
    m_byObjective->setHorizontalHeaderLabels({QStringLiteral("Objective"), QStringLiteral("Title"),
                                              QStringLiteral("Right"), QStringLiteral("Wrong"),
                                              QStringLiteral("Share"), QString()});
    m_byObjective->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_byObjective->setSelectionMode(QAbstractItemView::NoSelection);
    m_byObjective->verticalHeader()->hide();
    m_byObjective->horizontalHeader()->setStretchLastSection(true);
    lblByObjective->setBuddy(m_byObjective);
    layout->addWidget(lblByObjective);
    layout->addWidget(m_byObjective, 1);

    auto *lblMissed = new QLabel(QStringLiteral("&Missed questions, and when each comes back:"), page);
    lblMissed->setObjectName(QStringLiteral("lblMissed"));
    m_missed = readOnlyText(page, "txtMissed", QStringLiteral("Missed questions"));
    lblMissed->setBuddy(m_missed);
    layout->addWidget(lblMissed);
    layout->addWidget(m_missed, 2);

    auto *buttons = new QHBoxLayout;
    QPushButton *again = addButton(page, buttons, "cmdAgain", QStringLiteral("Practise &again"));
    buttons->addStretch();
    QPushButton *close = addButton(page, buttons, "cmdCloseSummary", QStringLiteral("&Close"));
    connect(again, &QPushButton::clicked, this, &PracticeWindow::cmdAgain_Click);
    connect(close, &QPushButton::clicked, this, &PracticeWindow::cmdClose_Click);
    layout->addLayout(buttons);
    return page;
}

// A mock puts its attempt's score before the plain count, for example "Blueprint mock exam:
// 760/1000, pass mark 700/1000: Passed. 49 of 65 questions right: 75 %." (49 / 65 is 75.4, rounded
// down).
void PracticeWindow::showSummary()
{
    const practice::Summary &summary = m_session->summary();
    QString score = QStringLiteral("%1 of %2 questions right: %3 %.")
                        .arg(summary.right)
                        .arg(summary.questions)
                        .arg(summary.percent);
    if (summary.mock)
        score = QStringLiteral("Blueprint mock exam: %1/1000, pass mark %2/1000: %3. ")
                    .arg(summary.score)
                    .arg(summary.passScore)
                    .arg(summary.passed ? QStringLiteral("Passed") : QStringLiteral("Not passed"))
              + score;
    m_lblScore->setText(score);

    // Written in this order: that nothing was kept (when the file could not be written), the
    // number due today, the next due date only when none is due today, the count due before the
    // exam, and where a recorded mock is found.
    QStringList due;
    if (!summary.saved)
        due << QStringLiteral("The file could not be written: these answers are not kept and schedule nothing.");
    due << QStringLiteral("Due for review today: %1.").arg(summary.dueToday);
    if (summary.dueToday == 0 && summary.nextDue.isValid())
        due << QStringLiteral("The next is due on %1.").arg(dateText(summary.nextDue));
    if (summary.examDate.isValid())
        due << QStringLiteral("Due before your exam on %1: %2.").arg(dateText(summary.examDate)).arg(summary.dueBeforeExam);
    if (summary.mock && summary.attempt != 0)
        due << QStringLiteral("The attempt is in the history (Progress > History...).");
    m_lblDue->setText(due.join(QLatin1Char(' ')));

    const QList<Result> &results = summary.byObjective.objectives;
    m_byObjective->setRowCount(int(results.size()));
    for (int row = 0; row < results.size(); ++row) {
        const Result &result = results.at(row);
        // Questions without an objective are listed under "None". Wrong is asked minus right. Rows
        // whose result is weak are shown in red, with a note naming the WeakPercent threshold.
        const QStringList cells{result.key.isEmpty() ? QStringLiteral("None") : result.key,
                                result.title,
                                QString::number(result.right),
                                QString::number(result.asked - result.right),
                                shareText(result.right, result.asked),
                                result.weak() ? QStringLiteral("below %1 %").arg(WeakPercent) : QString()};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setFlags(Qt::ItemIsEnabled);
            if (result.weak())
                item->setForeground(wrongColour);
            m_byObjective->setItem(row, column, item);
        }
    }
    m_byObjective->resizeColumnsToContents();

    QStringList missed;
    // One block per missed question, in session order: position and objective, question text, the
    // answers ticked (or "none"), the key's answers, the explanation when there is one, and when
    // the question is due again.
    for (const practice::MissedQuestion &miss : summary.missed) {
        const PracticeQuestion &question = miss.question;
        QStringList lines;
        lines << QStringLiteral("Question %1%2").arg(miss.position).arg(
            question.objective.isEmpty() ? QString() : QStringLiteral(", objective %1").arg(question.objective));
        lines << question.text;
        lines << QStringLiteral("Your answer: %1").arg(miss.answered ? QStringLiteral("\n    ") + answerTexts(question, miss.chosen)
                                                                     : QStringLiteral("none"));
        lines << QStringLiteral("The answer:\n    %1").arg(answerTexts(question, question.key));
        if (!question.explanation.isEmpty())
            lines << QStringLiteral("Why: %1").arg(question.explanation);
        lines << (miss.due.isValid() ? QStringLiteral("Due again on %1.").arg(dateText(miss.due))
                                     : QStringLiteral("Not scheduled."));
        missed << lines.join(QLatin1Char('\n'));
    }
    m_missed->setPlainText(missed.isEmpty() ? QStringLiteral("None: every question answered right.")
                                            : missed.join(QStringLiteral("\n\n")));
}

// Returns to the set-up page with the last session's source chosen; the finished session is kept
// until start() replaces it.
void PracticeWindow::cmdAgain_Click()
{
    if (!isLoaded() || !m_session)
        return;
    showSetup(m_session->setup().source);
}

// --- The window --------------------------------------------------------------------------

PracticeWindow::Page PracticeWindow::page() const
{
    return isLoaded() ? Page(m_pages->currentIndex()) : Page::Setup;
}

void PracticeWindow::showPage(Page page)
{
    m_pages->setCurrentIndex(int(page));
}

// Leaving an open, unfinished session asks first; on Yes, only the session object is dropped, and
// its interrupted row stays in the file for the next choice in the Practice menu. A finished
// session, or none, is left without asking.
void PracticeWindow::closeBox()
{
    if (m_session && m_session->isOpen() && !m_session->isFinished()) {
        const auto answer = app().message(QStringLiteral("Leave this practice session? It is kept: the next choice in "
                                                         "the Practice menu offers to continue it."),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return;
        m_session.reset();
    }
    app().windows().unload(name());
}

// The widget lists are emptied because the pages append to them as they are built; a form built
// again would otherwise put its radio buttons after the old ones and break the index-by-Source
// rule.
void PracticeWindow::unloadStep()
{
    m_timer->stop();
    m_sources.clear();
    m_answerBoxes.clear();
    m_answerTexts.clear();
    m_answerMarks.clear();
}

// A click on an answer's text ticks its box as a click on the box would, unless the box is locked;
// the click is taken either way. Escape in the navigator closes it and puts the focus back on the
// first answer.
bool PracticeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const int i = int(m_answerTexts.indexOf(qobject_cast<QLabel *>(watched)));
        if (i >= 0) {
            ChoiceBox *box = m_answerBoxes.at(i);
            if (!box->isReadOnly())
                box->click();
            return true;
        }
    }
    if (watched == m_navigator && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeNavigator();
        focusFirstAnswer();
        return true;
    }
    return Window::eventFilter(watched, event);
}

// Does nothing for a result that holds no error, so callers may pass every result on, as goTo()
// does.
void PracticeWindow::reportError(const store::DatabaseError &error)
{
    if (error.isError())
        app().reportDatabaseError(error);
}

// For example "1.2 <title>", or the bare key when fillObjectives() has not given it a title.
QString PracticeWindow::objectiveText(const QString &objective) const
{
    const QString title = m_objectiveTitles.value(objective);
    return title.isEmpty() ? objective : QStringLiteral("%1 %2").arg(objective, title);
}

// Needs only the Application, so the exam date can be asked for from outside this window as well.
// The prompt opens with the date set, if any, in YYYY-MM-DD.
void askExamDate(Application &app)
{
    practice::Settings settings;
    if (const store::DatabaseError error = practice::readSettings(app.database(), &settings); error.isError()) {
        app.reportDatabaseError(error);
        return;
    }
    const QString current = settings.examDate.isValid() ? settings.examDate.toString(Qt::ISODate) : QString();
    const QString text =
        app.dialogs()
            .prompt(QStringLiteral("The date of your exam, as YYYY-MM-DD. Practice then brings no question back after "
                                   "the day before it. Leave it empty for none."),
                    QStringLiteral("Exam Date"), current)
            .trimmed();
    // The prompt's Cancel gives an empty text too: a date set is only cleared when asked.
    if (text.isEmpty()
        && (!settings.examDate.isValid()
            || app.message(QStringLiteral("Clear the exam date (%1)?").arg(dateText(settings.examDate)),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
                   != QMessageBox::Yes))
        return;
    // Today is the practice day, the UTC date of the Application's now(); a date refused as not a
    // date or as in the past comes back as a warning, and nothing is written.
    QString refusal;
    if (const store::DatabaseError error =
            practice::setExamDate(app.database(), text, practice::practiceDay(app.now()), &refusal);
        error.isError())
        app.reportDatabaseError(error);
    else if (!refusal.isEmpty())
        app.message(refusal, QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace vextor
