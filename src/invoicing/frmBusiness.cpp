/*
 * Edits the stored business record in a dialog. The constructor builds the fields, reads the
 * record into m_business and fills the fields from it. The logo's bytes have no text field, so
 * they live in m_business and the two logo buttons change them there. Saving copies m_business,
 * lays the fields over the copy, checks it and hands it to Invoices::saveBusiness, so a logo
 * chosen or removed is stored only then. A refused or failed save leaves the dialog open with what
 * was typed.
 */
#include "invoicing/frmBusiness.h"

#include "domain/TextRules.h"
#include "platform/FileDialog.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using platform::MessageBox;

namespace {

// Gives the widget back with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The height is the rows' line spacing plus both frame edges and 8 pixels of slack: 3 rows at 16
// pixels with a 1 pixel frame make 48 + 2 + 8 = 58. Tab moves to the next field instead of typing
// a tab.
QPlainTextEdit* lines(QWidget* parent, const char* name, int rows) {
    auto* e = named(new QPlainTextEdit(parent), name);
    e->setTabChangesFocus(true);
    Layouts::widthInChars(e, 40);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * rows + 2 * e->frameWidth() + 8);
    return e;
}

} // namespace

frmBusiness::frmBusiness(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmBusiness"));
    setWindowTitle(QStringLiteral("Business Details"));
    txtName = named(new QLineEdit(this), "txtName");
    Layouts::widthInChars(txtName, 40);
    txtAddress = lines(this, "txtAddress", 3);
    txtPhone = named(new QLineEdit(this), "txtPhone");
    txtEmail = named(new QLineEdit(this), "txtEmail");
    txtTaxNumber = named(new QLineEdit(this), "txtTaxNumber");
    txtPayment = lines(this, "txtPayment", 3);
    lblLogo = named(platform::plainLabel(this), "lblLogo");
    cmdLogo = named(new QPushButton(QStringLiteral("&Logo..."), this), "cmdLogo");
    cmdNoLogo = named(new QPushButton(QStringLiteral("No logo"), this), "cmdNoLogo");
    txtFormat = named(new QLineEdit(this), "txtFormat");
    txtFormat->setToolTip(QStringLiteral("{year} is the year, {n} the invoice's count in it, {n:3} the count "
                                         "with three digits"));
    spnFirst = named(new QSpinBox(this), "spnFirst");
    // A spin box clamps what setValue gives it: a stored first number of 0 would show as 1, and be
    // saved as 1.
    spnFirst->setRange(1, 999999);
    spnTerms = named(new QSpinBox(this), "spnTerms");
    spnTerms->setRange(0, 365);
    spnTerms->setSuffix(QStringLiteral(" days"));
    // On a screen too small for every field (a large font, a scaled desktop) they scroll.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    auto* grid = new QGridLayout(body);
    int row = 0;
    // The rows go down the grid in the order of the calls; afterwards row stands at the next free
    // one, where the taxes and then the buttons go on.
    auto add = [&](const QString& caption, QWidget* field) {
        Layouts::labelled(grid, row++, platform::plainLabel(caption, this), field);
    };
    add(QStringLiteral("Name or business:"), txtName);
    add(QStringLiteral("Address:"), txtAddress);
    add(QStringLiteral("Phone:"), txtPhone);
    add(QStringLiteral("E-mail:"), txtEmail);
    add(QStringLiteral("Tax number:"), txtTaxNumber);
    add(QStringLiteral("Payment details:"), txtPayment);
    auto* logoRow = new QWidget(this);
    auto* logoLayout = Layouts::row({lblLogo, cmdLogo, cmdNoLogo});
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoRow->setLayout(logoLayout);
    add(QStringLiteral("Logo:"), logoRow);
    add(QStringLiteral("Invoice number format:"), txtFormat);
    add(QStringLiteral("First number:"), spnFirst);
    add(QStringLiteral("Payment terms:"), spnTerms);
    // The index counts from 0 while captions and object names count from 1: chkTax[0] reads "Tax
    // 1:" and is named chkTax1. The check box stands where other rows have their caption.
    for (int t = 0; t < 2; ++t) {
        chkTax[t] = new QCheckBox(QStringLiteral("Tax %1:").arg(t + 1), this);
        chkTax[t]->setObjectName(QStringLiteral("chkTax%1").arg(t + 1));
        txtTaxName[t] = new QLineEdit(this);
        txtTaxName[t]->setObjectName(QStringLiteral("txtTaxName%1").arg(t + 1));
        txtTaxName[t]->setPlaceholderText(QStringLiteral("Name"));
        txtTaxPercent[t] = new QLineEdit(this);
        txtTaxPercent[t]->setObjectName(QStringLiteral("txtTaxPercent%1").arg(t + 1));
        txtTaxPercent[t]->setPlaceholderText(QStringLiteral("Percent"));
        // The placeholders are gone once typed in: a screen reader names the boxes by these.
        txtTaxName[t]->setAccessibleName(QStringLiteral("Tax %1 name").arg(t + 1));
        txtTaxPercent[t]->setAccessibleName(QStringLiteral("Tax %1 percent").arg(t + 1));
        Layouts::widthInChars(txtTaxPercent[t], 8);
        auto* taxRow = new QWidget(this);
        auto* l =
            Layouts::row({txtTaxName[t], txtTaxPercent[t], platform::plainLabel(QStringLiteral("%"), this)});
        l->setContentsMargins(0, 0, 0, 0);
        taxRow->setLayout(l);
        Layouts::labelled(grid, row++, chkTax[t], taxRow);
    }
    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), "cmdSave");
    // Enter in a one-line field saves.
    cmdSave->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    grid->addLayout(Layouts::row({cmdSave, cmdCancel}, Layouts::Align::Right), row, 0, 1, 2);
    connect(cmdSave, &QPushButton::clicked, this, &frmBusiness::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdLogo, &QPushButton::clicked, this, &frmBusiness::cmdLogo_Click);
    connect(cmdNoLogo, &QPushButton::clicked, this, [this] {
        m_business.logo.clear();
        showLogo();
    });

    DbError err;
    if (!Invoices::readBusiness(&m_business, &err))
        modMain::ErrorReport(err, QStringLiteral("frmBusiness"), QStringLiteral("frmBusiness"));
    const Invoices::Business& b = m_business;
    txtName->setText(b.name);
    txtAddress->setPlainText(b.address);
    txtPhone->setText(b.phone);
    txtEmail->setText(b.email);
    txtTaxNumber->setText(b.taxNumber);
    txtPayment->setPlainText(b.payment);
    txtFormat->setText(b.numberFormat);
    spnFirst->setValue(b.firstNumber);
    spnTerms->setValue(b.termsDays);
    for (int t = 0; t < 2; ++t) {
        chkTax[t]->setChecked(b.taxes[t].on);
        txtTaxName[t]->setText(b.taxes[t].name);
        // A tax with no name and a zero percent shows an empty box, so that the placeholder is
        // seen; a named tax at zero shows its zero.
        txtTaxPercent[t]->setText(b.taxes[t].name.isEmpty() && b.taxes[t].percent.units == 0
                                      ? QString()
                                      : b.taxes[t].percent.toPlainString());
    }
    showLogo();
    Layouts::contentsOrScrolling(this, body);
}

// Has to be called after each change of m_business.logo, as nothing else updates the label and the
// button.
void frmBusiness::showLogo() {
    QImage image;
    if (!m_business.logo.isEmpty() && image.loadFromData(m_business.logo)) {
        // Three text lines high, the width in proportion: with a font 16 pixels high, a 400 x 200
        // image becomes 96 x 48.
        const int h = fontMetrics().height() * 3;
        lblLogo->setPixmap(QPixmap::fromImage(image.scaledToHeight(h, Qt::SmoothTransformation)));
    } else {
        // Setting a text also drops the pixmap a label had, so a removed logo does not stay on
        // screen.
        lblLogo->setText(QStringLiteral("(none)"));
    }
    // Goes by the bytes, not by the picture: a stored logo that cannot be decoded reads "(none)"
    // but can still be removed.
    cmdNoLogo->setEnabled(!m_business.logo.isEmpty());
}

void frmBusiness::cmdLogo_Click() {
    const QString file = platform::FileDialog::getOpenFileName(this, QStringLiteral("Logo"), QString(),
                                                               QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    QImage image;
    // A file that cannot be opened gives empty bytes, so the check below covers it together with
    // an empty file and one that is no image. In each case the logo so far stays.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        MessageBox::show(QStringLiteral("%1 is not an image that can be read.").arg(file), MessageBox::Ok,
                         MessageBox::Exclamation);
        return;
    }
    // The file's own bytes are kept; the decoded image served only to check them.
    m_business.logo = bytes;
    showLogo();
}

void frmBusiness::cmdSave_Click() {
    // Starting from the whole record carries over the logo, which is not read from a field. As b
    // is local, a return halfway through the checks leaves m_business as it was.
    Invoices::Business b = m_business;
    b.name = txtName->text().trimmed();
    b.address = txtAddress->toPlainText().trimmed();
    b.phone = txtPhone->text().trimmed();
    b.email = txtEmail->text().trimmed();
    b.taxNumber = txtTaxNumber->text().trimmed();
    b.payment = txtPayment->toPlainText().trimmed();
    b.numberFormat = txtFormat->text().trimmed();
    b.firstNumber = spnFirst->value();
    b.termsDays = spnTerms->value();
    if (!Invoicing::validNumberFormat(b.numberFormat)) {
        MessageBox::show(QStringLiteral("The invoice number format needs {n} (or {n:3}) for the count, as in "
                                        "{year}-{n:3}."),
                         MessageBox::Ok, MessageBox::Exclamation);
        txtFormat->setFocus();
        return;
    }
    // A tax switched off may have an empty percent, which is stored as zero, and its name is kept.
    // A percent typed for it is checked all the same.
    for (int t = 0; t < 2; ++t) {
        b.taxes[t].on = chkTax[t]->isChecked();
        b.taxes[t].name = txtTaxName[t]->text().trimmed();
        const QString typed = txtTaxPercent[t]->text().trimmed();
        Currency pct;
        if (typed.isEmpty() && !b.taxes[t].on) {
            b.taxes[t].percent = Currency();
            continue;
        }
        // The units are only looked at once the text has parsed. Currency holds Scale units to the
        // whole, so 100 percent is 100 * Scale; 0 and 100 pass, -1 and 101 do not. The name is
        // required only while the tax is on.
        if (!TextRules::parseMoney(typed, &pct) || pct.units < 0 || pct.units > 100 * Currency::Scale ||
            (b.taxes[t].on && b.taxes[t].name.isEmpty())) {
            MessageBox::show(
                QStringLiteral("Tax %1 needs a name and a percent from 0 to 100, as in GST and 5.")
                    .arg(t + 1),
                MessageBox::Ok, MessageBox::Exclamation);
            txtTaxPercent[t]->setFocus();
            return;
        }
        b.taxes[t].percent = pct;
    }
    DbError err;
    if (!Invoices::saveBusiness(b, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdSave_Click"), QStringLiteral("frmBusiness"));
        return;
    }
    accept();
}
