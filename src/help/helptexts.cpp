/*
 * Supplies the plain text of the four help pages. Each public function lists its lines and passes
 * them to page, which ends every line with CR LF. An empty entry becomes a blank line, and an
 * entry holding only a tab becomes a line that looks blank but is not empty. The site, order,
 * sales and support addresses come from the Latin-1 constants in the header and are placed into
 * the lines with arg or by concatenation, so changing a constant changes every page that cites it.
 */
#include "helptexts.h"

#include <QStringList>

namespace vextor {

namespace helptexts {

namespace {

// The pages were written with CR LF after every line, the last one included.
QString page(const QStringList &lines)
{
    // An empty list yields an empty string, with no line end at all.
    QString text;
    // Example: the entries "Reviews:" and an empty string give "Reviews:\r\n\r\n", twelve
    // characters in all.
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The constants shown are plain ASCII, so reading them as Latin-1 leaves them unchanged.
QString site() { return QString::fromLatin1(SiteUrl); }
QString support() { return QString::fromLatin1(SupportAddress); }

} // namespace

// Its sentences are broken across entries at fixed points, so one sentence runs over several lines
// of the page. The support address is appended to the final line by concatenation rather than by
// arg.
QString navigation()
{
    // The entries holding a lone tab keep the indentation of the following paragraph visually
    // apart without being empty lines.
    return page({
        QStringLiteral("Reviews:"),
        QString(),
        QStringLiteral("\tFile -- View Exams, allows a quick review of all exams. Exam questions "),
        QStringLiteral("are given with correct answers and explanations.  "),
        QString(),
        QStringLiteral("Exams:"),
        QString(),
        QStringLiteral("\t Use Exam Menu and follow the menu  to take the simulated Tests. The "),
        QStringLiteral("number of questions and time may be different for different certifications. A "),
        QStringLiteral("count-down timer will be displayed as soon as the exam starts. One can end the exam at any "),
        QStringLiteral("time by pressing \"EndExam\" buttton."),
        QStringLiteral("\t"),
        QStringLiteral("\t The Test software allows you to review the correct answers for questions "),
        QStringLiteral("that were marked incorrectly by you while answering the questions."),
        QStringLiteral("\t"),
        QStringLiteral("\t If you want to take the exam without Mouse, you can. You can just press "),
        QStringLiteral("Alt+\"Under lined letter\" and the option will be selected. You can also use "),
        QStringLiteral("\"Tab\" for switching between the selections"),
        QStringLiteral("\t"),
        QStringLiteral("\t The test engine also supports printing of selected test questions and the "),
        QStringLiteral("score report."),
        QString(),
        QStringLiteral("Feed-back:"),
        QString(),
        QStringLiteral("\tAny feedback on improving the Test Engine is most welcome. Please "),
        QStringLiteral("email at ") + support(),
    });
}

// Here each paragraph is one long entry rather than a run of hard-broken lines. The list ends with
// an empty entry, so the text ends in a blank line.
QString certification()
{
    // The %1 in the first paragraph takes the site address and the %1 in the last takes the
    // support address; each arg applies only to its own literal.
    return page({
        QStringLiteral("About Certification exams:"),
        QString(),
        QStringLiteral("1. Number of questions:"),
        QStringLiteral("Each simulated test contains at least 58 questions, and there are three tests. The number of "
                       "questions in the real exam depends on the certification; the details of each exam are on our "
                       "web site, %1, under the \"Exam Details\" link of that exam. Certification vendors often change "
                       "the number of questions and the pattern of their exams (adaptive or not), so please consult "
                       "the vendor's web site before you sit the exam.")
            .arg(site()),
        QString(),
        QStringLiteral("2. Passing Score:"),
        QStringLiteral("The passing score given in the Norvexa software is indicative only. The passing score of the "
                       "real exam may differ; please see the web site for the latest figure."),
        QString(),
        QStringLiteral("3. When to take simulation tests:"),
        QStringLiteral("The simulated exams are meant to gauge how well prepared you are; they are not \"memory "
                       "dumps\". Prepare by conventional means first, then use the simulation tests to check that you "
                       "are ready. Sitting the real exam only when you are ready saves exam fees."),
        QString(),
        QStringLiteral("4. Scope of exam questions:"),
        QStringLiteral("The questions are prepared to comply fully with the stated objectives of the exam."),
        QString(),
        QStringLiteral("5. While taking the exam:"),
        QStringLiteral("PLEASE ANSWER ALL QUESTIONS. THERE ARE NO NEGATIVE MARKS FOR INCORRECT ANSWERS. Where you are "
                       "not sure, choose the best possible answer(s). Note that some exams are adaptive: each question "
                       "depends on your answers to the ones before it."),
        QString(),
        QStringLiteral("6. Feedback welcome:"),
        QStringLiteral("We welcome your suggestions for improving this software. Please e-mail them to %1.")
            .arg(support()),
        QString(),
    });
}

// Form33 shows this page as editable text. Its table of contents is written out by hand, so
// renaming a section means changing both its heading and its entry in the list.
QString readMe()
{
    // The ordering paragraph fills %1 and %2 in a single arg call: %1 gets the order address and
    // %2 the sales address. The rule of 64 underscores separates the numbered sections from the
    // legal notices that follow.
    return page({
        QStringLiteral("Welcome to Norvexa, %1, the home of IT certification practice exams.").arg(site()),
        QString(),
        QStringLiteral("Contents"),
        QString(),
        QStringLiteral("1. Introduction"),
        QStringLiteral("2. Installation"),
        QStringLiteral("3. Ordering Information"),
        QStringLiteral("4. Technical Support"),
        QStringLiteral("5. Distribution License"),
        QStringLiteral("6. Legal"),
        QStringLiteral("7. Feedback"),
        QString(),
        QStringLiteral("1. Introduction"),
        QString(),
        QStringLiteral("Norvexa practice exams let you gauge how well prepared you are for a certification exam. The "
                       "questions are not meant to be memorized: study guides, classroom training and practice in a "
                       "lab remain necessary, and the practice exams only complement them. The questions follow the "
                       "exam objectives published by the certification vendors."),
        QString(),
        QStringLiteral("2. Installation"),
        QString(),
        QStringLiteral("2.1 How to Install:"),
        QStringLiteral("The installation steps for every Norvexa product are described on our web site, %1.")
            .arg(site()),
        QString(),
        QStringLiteral("2.2 How to Uninstall"),
        QStringLiteral("Open the Control Panel, choose Add/Remove Programs, select Norvexa and click Remove. Windows NT "
                       "users who installed the software with administrative privileges must be logged on with "
                       "administrative privileges to remove it."),
        QString(),
        QStringLiteral("3. Ordering Information"),
        QString(),
        QStringLiteral("Norvexa software can be ordered from our order page, %1. Questions about sales are answered "
                       "at %2.")
            .arg(QString::fromLatin1(OrderUrl), QString::fromLatin1(SalesAddress)),
        QString(),
        QStringLiteral("4. Technical Support"),
        QString(),
        QStringLiteral("Technical support is given by e-mail at %1. Our web site keeps a list of frequently asked "
                       "questions that answers most problems at once.")
            .arg(support()),
        QString(),
        QStringLiteral("5. Distribution License"),
        QString(),
        QStringLiteral("You may pass copies of the demo edition on to others, provided each copy is complete and "
                       "unchanged and no fee is charged for it. The full edition is licensed to one candidate and may "
                       "not be copied or passed on."),
        QString(),
        QStringLiteral("6. Legal"),
        QString(),
        QStringLiteral("The legal and trademark notices are at the end of this text."),
        QString(),
        QStringLiteral("7. Feedback"),
        QString(),
        QStringLiteral("Please tell us about errors in questions or answers, and send us your criticism and comments, "
                       "by e-mail to %1.")
            .arg(support()),
        QString(),
        QString(64, QLatin1Char('_')),
        QString(),
        QStringLiteral("Copyright (c) Norvexa. All rights reserved."),
        QStringLiteral("This software is provided \"as is\", without warranty of any kind. Norvexa is not liable for "
                       "any damage arising from its use."),
        QStringLiteral("Norvexa is a trademark of Norvexa. QELN is a certification of the Qellion Certification Board, "
                       "which neither endorses this product nor is affiliated with Norvexa. All other names are "
                       "trademarks of their respective owners."),
    });
}

// Form34 shows this text above the order link. Item 3 points to "the link below this text", so
// that wording depends on Form34 placing a link between the text and the button row.
QString ordering()
{
    // Unlike the certification page, there is no trailing empty entry, so the text ends right
    // after item 3's line end.
    return page({
        QStringLiteral("Ordering:"),
        QString(),
        QStringLiteral("There are several ways to buy Norvexa software, whether you want one product or several."),
        QString(),
        QStringLiteral("1. Order online with a credit card through our secure server. It takes a few minutes, after "
                       "which you reach the link to download your software."),
        QStringLiteral("2. Order by phone or fax. The numbers and all details are on our order page, %1.")
            .arg(QString::fromLatin1(OrderUrl)),
        QStringLiteral("3. Pay by check or money order through our agent in the USA: follow the link below this "
                       "text."),
    });
}

} // namespace helptexts

} // namespace vextor
