/*
 * Shows one local HTML file in a text browser with history, search and a way out to a web browser.
 * Opening a section or a link ends in setSource(): showSection() turns a section id into a
 * fragment of the file's URL, and follow() passes on a clicked link once it has checked that the
 * link stays in the file. The section shown is not stored but read back from the browser's source,
 * which is also what openInBrowser() hands over. The status line holds the last refusal or failed
 * search until a later action clears it.
 */
#include "about/HelpWindow.h"

#include "about/AppIcon.h"
#include "about/Programs.h"
#include "platform/PlainLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString& helpFile, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_file(helpFile) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Quillwright Help"));
    setWindowIcon(AppIcon::icon());
    // The window frees itself when closed, so whoever keeps a pointer to it needs one that
    // notices.
    setAttribute(Qt::WA_DeleteOnClose);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdBack = button(QStringLiteral("&Back"), "cmdBack");
    cmdForward = button(QStringLiteral("&Forward"), "cmdForward");
    cmdContents = button(QStringLiteral("&Contents"), "cmdContents");
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("Find in help"));
    txtFind->setClearButtonEnabled(true);
    cmdFindNext = button(QStringLiteral("&Next"), "cmdFindNext");
    cmdFindPrevious = button(QStringLiteral("&Previous"), "cmdFindPrevious");
    cmdBrowser = button(QStringLiteral("Open in &browser"), "cmdBrowser");

    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    // Every link goes through follow(), which keeps to the help file.
    txtHelp->setOpenLinks(false);
    txtHelp->setOpenExternalLinks(false);
    lblStatus = platform::plainLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    // Going about the help on one row, finding in it on the next: narrow enough for a small screen
    // at a large scale.
    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cmdBack), static_cast<QWidget*>(cmdForward),
                       static_cast<QWidget*>(cmdContents)})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(cmdBrowser);
    auto* finding = new QHBoxLayout;
    finding->addWidget(txtFind, 1);
    finding->addWidget(cmdFindPrevious);
    finding->addWidget(cmdFindNext);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(finding);
    layout->addWidget(txtHelp, 1);
    layout->addWidget(lblStatus);

    // There is no history yet; the two signals below switch the buttons on and off as it grows or
    // is used up.
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);
    connect(txtHelp, &QTextBrowser::backwardAvailable, cmdBack, &QWidget::setEnabled);
    connect(txtHelp, &QTextBrowser::forwardAvailable, cmdForward, &QWidget::setEnabled);
    connect(cmdBack, &QPushButton::clicked, txtHelp, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, txtHelp, &QTextBrowser::forward);
    connect(cmdContents, &QPushButton::clicked, this, [this] { showSection(QStringLiteral("contents")); });
    connect(txtHelp, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { findText(txtFind->text()); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { findText(txtFind->text()); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { findText(txtFind->text(), true); });
    connect(cmdBrowser, &QPushButton::clicked, this, &HelpWindow::openInBrowser);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        txtFind->setFocus();
        txtFind->selectAll();
    });
    new QShortcut(QKeySequence::Close, this, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    // Room for the text at the desktop's font, but never more than most of the screen it opens on:
    // a large scale on a small screen still shows the whole window.
    const QFontMetrics fm = fontMetrics();
    const QSize wanted(fm.averageCharWidth() * 110, fm.lineSpacing() * 40);
    const QScreen* on = parent && parent->screen() ? parent->screen() : screen();
    const QSize most = on ? on->availableGeometry().size() * 0.8 : wanted;
    resize(wanted.boundedTo(most));
}

QUrl HelpWindow::fileUrl() const {
    return QUrl::fromLocalFile(m_file);
}

void HelpWindow::showSection(const QString& section) {
    lblStatus->clear();
    if (!QFileInfo::exists(m_file)) {
        // The path is escaped because setHtml() would read an ampersand or angle bracket in it as
        // markup.
        txtHelp->setHtml(QStringLiteral("<p>The help file %1 is missing.</p>")
                             .arg(QFileInfo(m_file).absoluteFilePath().toHtmlEscaped()));
        return;
    }
    QUrl url = fileUrl();
    if (!section.isEmpty())
        url.setFragment(section);
    // Fragments are dropped on both sides, so QWR.html#contents and QWR.html count as the same
    // file.
    if (txtHelp->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment) &&
        section.isEmpty())
        txtHelp->scrollToAnchor(QStringLiteral("top"));
    txtHelp->setSource(url);
}

QString HelpWindow::currentSection() const {
    // Comes from the source URL, so scrolling by hand does not change it.
    return txtHelp->source().fragment();
}

void HelpWindow::follow(const QUrl& link) {
    // A link such as #contents is relative, so resolving it against the current source gives the
    // help file's URL with that fragment.
    const QUrl target = txtHelp->source().resolved(link);
    if (target.adjusted(QUrl::RemoveFragment) == fileUrl()) {
        lblStatus->clear();
        // setSource() also enters the step in the history, so Back returns from it.
        txtHelp->setSource(target);
        return;
    }
    lblStatus->setText(QStringLiteral("%1 lies outside the help; \"Open in browser\" shows the help where "
                                      "such links work.")
                           .arg(link.toDisplayString()));
}

bool HelpWindow::findText(const QString& text, bool backward) {
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // A hit is selected and becomes the cursor, so the next search goes on from there.
    bool found = txtHelp->find(text, flags);
    if (!found) {
        // Go round: from the other end of the document.
        QTextCursor c = txtHelp->textCursor();
        // The second search starts from the far end, so a word that occurs only before the cursor
        // is still found when searching forward, and one that occurs just once is found again.
        c.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        txtHelp->setTextCursor(c);
        found = txtHelp->find(text, flags);
    }
    lblStatus->setText(found ? QString() : QStringLiteral("\"%1\" is not in the help.").arg(text));
    return found;
}

QStringList HelpWindow::BrowserPrograms() {
    // x-www-browser is the system's choice among the graphical browsers; the terminal ones are
    // never asked for.
    return {QStringLiteral("x-www-browser"), QStringLiteral("firefox-esr"),
            QStringLiteral("firefox"),       QStringLiteral("chromium"),
            QStringLiteral("google-chrome"), QStringLiteral("epiphany-browser"),
            QStringLiteral("falkon"),        QStringLiteral("konqueror")};
}

void HelpWindow::openInBrowser() {
    QUrl url = fileUrl();
    if (!currentSection().isEmpty())
        url.setFragment(currentSection());
    // FullyEncoded turns a space in the path into %20, and the whole URL goes over as a single
    // argument.
    if (Programs::startFirstFound(BrowserPrograms(), {url.toString(QUrl::FullyEncoded)}))
        lblStatus->clear();
    else
        lblStatus->setText(QStringLiteral("No web browser could be started. The help file is %1")
                               .arg(QFileInfo(m_file).absoluteFilePath()));
}
