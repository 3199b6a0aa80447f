// One program of the agency at a desk of its own: the real main window, workspace and dialogs,
// offscreen, on the tests' server as the role given, in an application folder of its own. tst_server
// starts several at once and drives each through standard input, one command a line; each command
// is answered with one line on standard output: a word, what it is about, and the texts of the
// message boxes it brought up (tab-separated).
//
//   load <id>            picks the job, as from the day's list    loaded <reference shown>
//   type <characters>    types the character count and leaves    typed <total shown>
//   save <Yes|No>        saves; a job changed elsewhere is        saved | kept <ref> | reloaded <ref>
//                        reloaded (Yes) or kept unsaved (No)
//   add <n> <prefix>     adds n jobs through Data > Jobs > Add    added <id>=<reference shown> ...
//                        ("<prefix>-0" ...), each saved at once
//   quit
#include "app/mdiMain.h"
#include "jobrecords/frmAddJob.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "support/TestApp.h"
#include "workspace/frmJobs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <iostream>
#include <string>

using platform::MessageBox;

namespace {

void reply(const QString& word, const QString& about) {
    const QString line = word + QLatin1Char('\t') + about + QLatin1Char('\t') +
                         TestApp::shownTexts().join(QStringLiteral(" / ")).replace(QLatin1Char('\n'), ' ');
    MessageBox::clear();
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

frmJobs* workspace() {
    return TestApp::jobsWindow();
}

void load(qlonglong id) {
    workspace()->openJob(id);
    reply(QStringLiteral("loaded"), workspace()->lblJob[10]->text());
}

void type(const QString& characters) {
    frmJobs* jobs = workspace();
    jobs->txtChar->setText(characters);
    jobs->txtChar_LostFocus();
    reply(QStringLiteral("typed"), jobs->lblJobTotal->text());
}

void save(const QString& answer) {
    frmJobs* jobs = workspace();
    const QString before = jobs->lblJob[10]->text() + QLatin1Char(' ') + jobs->lblJob[4]->text();
    const bool reload = answer == QLatin1String("Yes");
    MessageBox::setNextAnswer(reload ? MessageBox::AnswerYes : MessageBox::AnswerNo);
    // Reload or Cancel of the question after a change elsewhere.
    MessageBox::setNextChoice(reload ? 1 : 2);
    jobs->cmdSave_Click();
    if (!jobs->isJobLoaded()) {
        reply(QStringLiteral("saved"), before);
        return;
    }
    const QString now = jobs->lblJob[10]->text() + QLatin1Char(' ') + jobs->lblJob[4]->text();
    reply(answer == QLatin1String("Yes") ? QStringLiteral("reloaded") : QStringLiteral("kept"), now);
}

void add(int count, const QString& prefix) {
    QStringList added;
    for (int i = 0; i < count; ++i) {
        const QString reference = QStringLiteral("%1-%2").arg(prefix).arg(i);
        platform::Modal::pushHandler([reference](QDialog* d) {
            auto* dlg = static_cast<frmAddJob*>(d);
            dlg->txtFields[0]->setText(QStringLiteral("2/14/2024"));
            dlg->cmbAcct->setCurrentIndex(0);
            dlg->cmbType->setCurrentIndex(0);
            dlg->txtFields[1]->setText(reference);
            dlg->cmdSave->click();
        });
        TestApp::mainWindow()->mnuDataJobsAdd_Click();
        frmJobs* jobs = workspace();
        added << jobs->lblJobID->text() + QLatin1Char('=') + jobs->lblJob[10]->text();
        jobs->cmdSave_Click();
    }
    reply(QStringLiteral("added"), added.join(QLatin1Char(' ')));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: agency_desk <role>\n", stderr);
        return 2;
    }
    TestApp::initTestCase();
    if (!TestApp::joinServer(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("no test server\n", stderr);
        return 1;
    }
    TestApp::mainWindow();
    reply(QStringLiteral("ready"), QString::fromLocal8Bit(argv[1]));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == QLatin1String("load"))
            load(words.value(1).toLongLong());
        else if (command == QLatin1String("type"))
            type(words.value(1));
        else if (command == QLatin1String("save"))
            save(words.value(1));
        else if (command == QLatin1String("add"))
            add(words.value(1).toInt(), words.value(2));
        else if (command == QLatin1String("quit"))
            break;
        else
            reply(QStringLiteral("unknown"), command);
        QCoreApplication::processEvents();
    }
    TestApp::resetState();
    return 0;
}
