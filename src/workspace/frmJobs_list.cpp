/*
 * Fills one grid with the jobs, the clients or the job types and carries out what is done on its
 * rows. SQL and parameters are put together first; bindGrid reads them into adoPrimaryRS and hands
 * the rows to m_model; setGridColumns then lays captions, Find filter and kept sort over them.
 * sDGList tells which list is in the grid, and later tests compare it in the upper case that
 * GridInstr gives it. m_owner changes the job query and its columns together, so followDatabase
 * runs before both. Row numbers are those of the sorted, filtered view; sourceRow turns them into
 * recordset positions.
 */
#include "workspace/frmJobs.h"

#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/DocumentCount.h"
#include "domain/Periods.h"
#include "domain/TextRules.h"
#include "domain/Turnaround.h"
#include "domain/Unit.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "storage/Assignments.h"
#include "storage/ListedJobs.h"
#include "storage/ReferenceData.h"
#include "storage/RowChanges.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "workspace/GridModel.h"

#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>

using platform::MessageBox;

namespace {

// Where the job list's query puts the submitted stamp; the due time and STAT follow the hidden ids
// (and the owner's Typist column).
constexpr int kSubmittedColumn = 7;

// The due time with how the job stands against it now, in words and in colour: a colour alone
// would say nothing to some.
QVariant dueCell(const QVector<QVariant>& row, int dueAt, int role) {
    const QDateTime due = row.value(dueAt).toDateTime();
    const QVariant submitted = row.value(kSubmittedColumn);
    // Null and the stored "." both mean not submitted; other text in the column counts as
    // finished.
    const bool finished = !submitted.isNull() && submitted.toString() != QLatin1String(".");
    const Turnaround::State state = Turnaround::state(due, finished, platform::Clock::now());
    switch (role) {
    case Qt::DisplayRole: {
        // A job without a due time gets an empty cell rather than the text of an invalid date.
        if (!due.isValid())
            return QString();
        const QString text = Turnaround::timeText(due);
        return state == Turnaround::State::None
                   ? text
                   : QStringLiteral("%1 (%2)").arg(text, Turnaround::stateText(state));
    }
    case Qt::BackgroundRole:
        if (state == Turnaround::State::Overdue)
            return QColor(255, 199, 199);
        if (state == Turnaround::State::DueSoon)
            return QColor(255, 232, 168);
        return QVariant();
    case Qt::ForegroundRole:
        // Black text goes with a state so that it stays readable on the pale backgrounds above,
        // whatever text colour the palette has. Without a state the view's own colour stands.
        return state == Turnaround::State::None ? QVariant() : QVariant(QColor(Qt::black));
    default:
        return QVariant();
    }
}

// The Due and STAT columns over the query's columns dueAt and dueAt + 1.
QVector<GridModel::Column> turnaroundColumns(int dueAt) {
    // dueAt is captured by value because the column lists are static and their cell functions run
    // long after this call has returned.
    return {{QStringLiteral("Due"), GridModel::Text,
             [dueAt](const QVector<QVariant>& row, int role) { return dueCell(row, dueAt, role); }},
            {QStringLiteral("STAT"), GridModel::Text, [dueAt](const QVector<QVariant>& row, int role) {
                 if (role != Qt::DisplayRole)
                     return QVariant();
                 return QVariant(row.value(dueAt + 1).toInt() != 0 ? QStringLiteral("STAT") : QString());
             }}};
}

// The captioned columns; the ids of the job's client and type follow them hidden.
const QVector<GridModel::Column>& captionedJobColumns() {
    // Positions here must match the select list of jobListQuery: ID is 0, Submitted is 7, Amount
    // is 9. The two entries without a caption stand for jobacctid and jobtypeid at 10 and 11, and
    // setGridColumns hides them for want of a caption.
    static const QVector<GridModel::Column> cols = {
        {QStringLiteral("ID")},
        {QStringLiteral("Date")},
        {QStringLiteral("Client")},
        {QStringLiteral("Acct/Type")},
        {QStringLiteral("Reference #")},
        {QStringLiteral("Start Time")},
        {QStringLiteral("Time"), GridModel::Length},
        // A job not submitted keeps the stored "." and reads as such.
        {QStringLiteral("Submitted"), GridModel::Text, {}, QStringLiteral("Not submitted")},
        {QStringLiteral("Lines")},
        // The currency stands in each cell.
        {QStringLiteral("Amount"), GridModel::Money},
        {QString()},
        {QString()},
    };
    return cols;
}

const QVector<GridModel::Column>& jobColumns() {
    // Twelve columns, 0 to 11, come before the due time, so jobdue is read at 12 and jobstat at
    // 13.
    static const QVector<GridModel::Column> cols = captionedJobColumns() + turnaroundColumns(12);
    return cols;
}

// The owner's job list: each job's owner follows the ids.
const QVector<GridModel::Column>& ownerJobColumns() {
    // The owner's name takes position 12 here, which moves jobdue to 13 and jobstat to 14.
    // jobListQuery(true) inserts jobowner at the same place; changing one without the other would
    // put values under the wrong captions.
    static const QVector<GridModel::Column> cols = captionedJobColumns() +
                                                   QVector<GridModel::Column>{{QStringLiteral("Typist")}} +
                                                   turnaroundColumns(13);
    return cols;
}

const QVector<GridModel::Column>& clientColumns() {
    static const QVector<GridModel::Column> cols = {{QStringLiteral("ID")}, {QStringLiteral("Name")}};
    return cols;
}

const QVector<GridModel::Column>& typeColumns() {
    // Seven columns in the order of the type query in ShowList; the last is the text built by
    // typeCountRuleSql.
    static const QVector<GridModel::Column> cols = {
        {QStringLiteral("ID")},
        {QStringLiteral("Acct")},
        {QStringLiteral("Type")},
        {QStringLiteral("Rate"), GridModel::Rate},
        {QStringLiteral("Unit")},
        {QStringLiteral("Char/Line")},
        {QStringLiteral("Counting Rule")},
    };
    return cols;
}

// The type list's column of counting rules: the rule's name for a Line type, nothing for the others.
QString typeCountRuleSql(QVariantList* params) {
    // Each "?" is matched by a parameter appended in the same order, so with two rules the text
    // has 1 + 2 * 2 + 1 = 6 marks and six values join params. The text must stand in the statement
    // where params has reached, ahead of the marks for later values.
    QString sql = QStringLiteral("case when acctunit=? then case acctcountrule");
    *params << Units::stored(Unit::Line);
    for (DocumentCount::Rule rule : DocumentCount::rules()) {
        sql += QStringLiteral(" when ? then ?");
        *params << int(rule) << DocumentCount::ruleName(rule);
    }
    *params << DocumentCount::ruleName(DocumentCount::Rule::WithSpaces);
    // A Line type whose stored rule matches none of the known ones, null included, falls to the
    // inner else and reads as WithSpaces.
    return sql + QStringLiteral(" else ? end else '' end");
}

// Without a readable database the lists still offer "All", so the List button works at once when
// the database comes back. A refill keeps the choice while it still exists.
void refill(QComboBox* box, const QList<QPair<QString, QVariant>>& items) {
    // The choice is read before clear() discards it, and it is kept by its data, not its position,
    // since the new items may shift it.
    const QVariant chosen = box->currentData();
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& i : items)
        box->addItem(i.first, i.second);
    // "All" is added without data, so an invalid currentData() means that nothing is filtered. It
    // is also the last entry, which the fallback below counts on.
    box->addItem(QStringLiteral("All"));
    const int keep = chosen.isValid() ? box->findData(chosen) : -1;
    // With three items "All" is at index 3. A choice that is gone gives keep = -1, and so does
    // "All" itself, and both end at 4 - 1 = 3.
    box->setCurrentIndex(keep >= 0 ? keep : box->count() - 1);
}

QList<QPair<QString, QVariant>> named(bool read, const ReferenceData::Items& items) {
    // The items come by reference, so the call that fills them in the same argument list has
    // finished before they are read here. A failed read gives an empty list, and refill then
    // offers "All" alone.
    QList<QPair<QString, QVariant>> out;
    if (read)
        for (const ReferenceData::Item& i : items)
            out.append({i.name, i.id});
    return out;
}

} // namespace

// The grid shows the client's and the type's names; their ids follow as the columns after the
// captioned ones, which the grid does not show (kJobClientIdColumn, kJobTypeIdColumn).
QString frmJobs::jobListQuery(bool owner) {
    // listJobs appends its conditions with " AND", so the text from ListedJobs::fromSql() has to
    // end inside a where clause. The owner's column goes in before jobdue, as the columns of
    // ownerJobColumns expect.
    return QStringLiteral("select jobs.id,jobs.jobdate,jobacct.acctname,accttype.accttype,") +
           QStringLiteral("jobs.jobreference,jobs.jobstart,jobs.joblength,") +
           QStringLiteral("jobs.jobuploaded,jobs.joblines,") + Amounts::jobAmountSql() +
           QStringLiteral(",jobs.jobacctid,jobs.jobtypeid") +
           (owner ? QStringLiteral(",jobs.jobowner") : QString()) +
           QStringLiteral(",jobs.jobdue,jobs.jobstat") + ListedJobs::fromSql();
}

// Each typist's jobs together, in the order of their names, and by date within them.
QString frmJobs::jobListOrder(bool owner) {
    // The id comes last to settle the order of jobs that share a date, so the list does not
    // shuffle them between two readings.
    return owner ? QStringLiteral(" order by jobs.jobowner asc,jobs.jobdate asc,jobs.id asc")
                 : QStringLiteral(" order by jobs.jobdate asc,jobs.id asc");
}

bool frmJobs::followDatabase() {
    // The role is looked up again when the connection has changed. While the remembered one is
    // null, it is looked up at each call.
    if (!m_roleConnection.isNull() && m_roleConnection == modMain::sDBConn)
        return false;
    m_roleConnection = modMain::sDBConn;
    // The query, the column layout, the typist filter and the grid key all branch on this one
    // flag, so it must change before a list is built and not between its query and its columns.
    m_owner = ListedJobs::seesEveryTypist();
    lblTypist->setVisible(m_owner);
    cmbTypist->setVisible(m_owner);
    actMoveJob->setVisible(m_owner);
    return true;
}

void frmJobs::actMoveJob_Click() {
    // refuseWhileLoaded() stands last, so it is asked only when the owner has a job list with rows
    // in view.
    if (!m_owner || sDGList != QLatin1String("JOB") || m_model->rowCount() == 0 || refuseWhileLoaded())
        return;
    const QModelIndex current = dgList->currentIndex();
    if (!current.isValid()) {
        MessageBox::show(QStringLiteral("Click the job to move in the list first."));
        return;
    }
    const qlonglong id = rowJobId(current.row());
    if (id == 0)
        return;
    QStringList typists;
    DbError err;
    if (!Assignments::typists(&typists, &err)) {
        modMain::ErrorReport(err, QStringLiteral("actMoveJob_Click"), QStringLiteral("frmJobs"));
        return;
    }
    // "Cancel" follows the names, so an answer below typists.size() is also the index of the
    // typist. With three names Cancel is 3 and the check below turns it away, as it does a
    // negative answer.
    QStringList choices = typists;
    choices << QStringLiteral("Cancel");
    const int chosen = MessageBox::ask(QStringLiteral("Move job %1 to which typist?").arg(id), choices,
                                       int(choices.size()) - 1);
    if (chosen < 0 || chosen >= typists.size())
        return;
    QString refusal;
    // Failure comes in two kinds: a filled refusal is an answer for the user, while an empty one
    // means that the database failed and err holds the reason.
    if (!Assignments::moveJob(id, typists.at(chosen), &refusal, &err)) {
        if (refusal.isEmpty())
            modMain::ErrorReport(err, QStringLiteral("actMoveJob_Click"), QStringLiteral("frmJobs"));
        else
            MessageBox::show(refusal, MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    // The list is read again because the move changes the job's place in the owner's order, and
    // may take it out of the typist filter.
    cmdList_Click();
}

QString frmJobs::GridInstr(QString& mode) {
    // This changes the caller's own string. ShowList passes sDGList, so "job" becomes the "JOB"
    // that the other methods compare with; without this step their tests would fail.
    mode = mode.toUpper();
    if (mode == QLatin1String("JOB"))
        return QStringLiteral(
            "Double-click a job, or choose it and press Enter, to open it; right-click it for more. "
            "Click a column's header to sort by it.");
    return QStringLiteral("Double-click a row, or choose it and press Enter, to edit it.");
}

void frmJobs::PopCombos() {
    ReferenceData::Items items;
    DbError err;
    // A failed read is not reported here; the box is left with "All".
    refill(cmbClient, named(ReferenceData::clients(&items, &err), items));
    refill(cmbAcct, named(ReferenceData::typesWithClients(&items, &err), items));
    // fillTypists reads m_owner, so the role has to be settled first.
    followDatabase();
    fillTypists();
}

void frmJobs::fillTypists() {
    QStringList roles;
    DbError err;
    QList<QPair<QString, QVariant>> items;
    // For a user who is not the owner the items stay empty and the box holds "All" alone, so no
    // typist filter is left over from an earlier connection.
    if (m_owner && ListedJobs::owners(&roles, &err))
        for (const QString& role : roles)
            items.append({role, role});
    refill(cmbTypist, items);
}

bool frmJobs::bindGrid(const QString& sql, const QVariantList& params, DbError* err) {
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, sql, params, err)) {
        // No row of an earlier list may stay clickable as a row of this one.
        adoPrimaryRS = Recordset();
        // The rows and both totals go together with the recordset, so a failed read leaves no
        // figures of the former list beside an empty grid.
        m_model->setData(nullptr);
        txtCount->clear();
        txtTotal->clear();
        return false;
    }
    adoPrimaryRS = rs;
    // The model is filled from the member recordset, the same one that GridClick moves through, so
    // the model's source rows and the recordset's positions agree.
    m_model->setData(adoPrimaryRS.data());
    return true;
}

void frmJobs::setGridColumns(const QVector<GridModel::Column>& columns) {
    // The columns go in first: restoreGrid finds the kept sort by its caption, and the hiding
    // below asks the model how many columns it has.
    m_model->setColumns(columns);
    // Find narrows the job list alone.
    if (sDGList == QLatin1String("JOB"))
        m_model->setFilter(kJobReferenceColumn, txtFind->text());
    else
        m_model->setFilter(-1, QString());
    // The kept sort is applied before a first cell is chosen, so that gridToFirstCell lands on the
    // row really shown on top.
    restoreGrid();
    // Columns without a caption carry what the clicks need and are not shown.
    for (int i = 0; i < m_model->columnCount(); ++i)
        dgList->setColumnHidden(i, i >= columns.size() || columns.at(i).caption.isEmpty());
    sizeColumns();
}

void frmJobs::applyJobLayout() {
    setGridColumns(m_owner ? ownerJobColumns() : jobColumns());
}

void frmJobs::showTotals() {
    // The figures of the jobs shown: Find narrows them too.
    Currency total;
    // Amounts that are already Currency are added as they are, and other values that are not null
    // pass through a double. With 10.50, null and 4.25 shown, the total is 14.75 and the count is
    // 3.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QVariant v = m_model->value(r, kJobAmountColumn);
        // A job without an amount yet counts as nothing.
        if (v.userType() == qMetaTypeId<Currency>())
            total += v.value<Currency>();
        else if (!v.isNull())
            total += Currency::fromDouble(v.toDouble());
    }
    txtTotal->setText(TextRules::currencyText(total));
    txtCount->setText(QString::number(m_model->rowCount()));
    showEmptyHint();
}

void frmJobs::gridToFirstCell() {
    if (m_model->rowCount() > 0) {
        dgList->setCurrentIndex(m_model->index(0, 0));
        // The top row need not be the first record: after a sort, row 0 may be record 8, and
        // sourceRow gives the position that the recordset must take.
        adoPrimaryRS.Move(m_model->sourceRow(0));
    }
    showEmptyHint();
}

void frmJobs::cmdList_Click() {
    listJobs(QStringLiteral("cmdList_Click"));
}

bool frmJobs::listJobs(const QString& procedure) {
    // Typists who saved their first jobs since the last List join the filter's list.
    followDatabase();
    // The typist box is filled before the query reads its choice, so a typist who no longer exists
    // has already fallen back to "All".
    fillTypists();
    QString sql = jobListQuery(m_owner);
    QVariantList params;
    const QDate today = platform::Clock::today();
    // The marks and their values are added in one step, which keeps params in the order of the "?"
    // in the text. Between takes in both end dates.
    auto between = [&](const QDate& from, const QDate& to) {
        sql += QStringLiteral(" AND jobdate Between ? and ?");
        params << from << to;
    };
    // The Due view has no date condition: an unfinished job is listed whatever its date. Client,
    // type and typist still narrow it below.
    if (optDue->isChecked()) {
        sql += ListedJobs::unfinishedCondition(&params);
    } else if (optRange[0]->isChecked()) {
        sql += QStringLiteral(" AND jobdate=?");
        params << today;
    } else if (optRange[1]->isChecked()) {
        between(Periods::WeekFirst(today), Periods::WeekLast(today));
    } else if (optRange[2]->isChecked()) {
        between(Periods::MonthFirst(today), Periods::MonthLast(today));
    } else if (optRange[3]->isChecked()) {
        between(dtpFrom->date(), dtpTo->date());
    } else if (optRange[4]->isChecked()) {
        sql += QStringLiteral(" AND jobdate=?");
        params << dtpOther->date();
    }
    if (cmbClient->currentText() != QLatin1String("All")) {
        sql += QStringLiteral(" AND jobacctid=?");
        params << cmbClient->currentData();
    }
    if (cmbAcct->currentText() != QLatin1String("All")) {
        sql += QStringLiteral(" AND jobtypeid=?");
        params << cmbAcct->currentData();
    }
    // The typist is tested by data, not by caption, because "All" carries none.
    if (m_owner && cmbTypist->currentData().isValid()) {
        sql += ListedJobs::ownerCondition();
        params << cmbTypist->currentData();
    }
    // The Due view is the queue of work: STAT first, then what is due soonest, whoever's it is.
    sql += optDue->isChecked() ? ListedJobs::dueOrder() : jobListOrder(m_owner);

    DbError err;
    if (!bindGrid(sql, params, &err)) {
        // The procedure name comes from the caller, so the report names the action that asked for
        // the list, such as deleteRow, and not this shared step.
        modMain::ErrorReport(err, procedure, QStringLiteral("frmJobs"));
        showEmptyHint();
        return false;
    }
    // An empty period shows its own figures, 0 and nothing, never those of the list before; the
    // period chosen stays chosen for the next List.
    applyJobLayout();
    // The totals need the filter that the layout has just set, since they add up the rows shown
    // and not the records read.
    showTotals();
    gridToFirstCell();
    return true;
}

void frmJobs::filtersChanged() {
    // Only the job list follows its filters, and not while a frame stands over it.
    if (sDGList != QLatin1String("JOB") || m_jobFrameInView || m_templateFrameInView)
        return;
    // Reading goes to the database again, unlike findChanged, which filters the rows already read.
    listJobs(QStringLiteral("cmdList_Click"));
}

void frmJobs::ShowList(const QString& sList, const QDate& day) {
    // Set before GridInstr, which turns it to upper case in place, and before the columns and the
    // hint, which choose by it.
    sDGList = sList;
    lblGridInstr->setText(GridInstr(sDGList));

    const QString mode = sList.toLower();
    QString sql;
    QVariantList params;
    QString caption;
    if (mode == QLatin1String("accts") || mode == QLatin1String("type")) {
        const bool clients = mode == QLatin1String("accts");
        // Both queries put the id first, because GridClick takes field 0 as the id whichever list
        // is shown.
        sql = clients ? QStringLiteral("select id,acctname from jobacct")
                      : QStringLiteral("select id,acctid,accttype,acctrate,acctunit,acctcharline,") +
                            typeCountRuleSql(&params) + QStringLiteral(" from accttype");
        caption = clients ? QStringLiteral("Clients List") : QStringLiteral("Job Type List");
        frList->setVisible(false);
        frDisplay->setVisible(false);
    } else if (mode == QLatin1String("job")) {
        caption = QStringLiteral("Job List");
        frList->setVisible(true);
        frDisplay->setVisible(true);
    }
    // The template frame goes before the list is read, because showEmptyHint says nothing while
    // that frame is in view.
    if (templateFrameInView())
        setTemplateFrameInView(false);
    setWindowTitle(caption);
    // The job list is the period and the filters chosen, whoever asks for it.
    if (mode == QLatin1String("job")) {
        // A valid day replaces the chosen period with that single date. The two widgets are kept
        // silent while they are set, and the call to listJobs below reads the list with both in
        // place.
        if (day.isValid()) {
            const QSignalBlocker quietDay(dtpOther);
            const QSignalBlocker quietOption(optRange[4]);
            dtpOther->setDate(day);
            optRange[4]->setChecked(true);
        }
        listJobs(QStringLiteral("ShowList"));
        return;
    }

    DbError err;
    if (!bindGrid(sql, params, &err)) {
        modMain::ErrorReport(err, QStringLiteral("ShowList"), QStringLiteral("frmJobs"));
        return;
    }
    // The columns replace those of the list before, and with them go its Find filter and its sort.
    setGridColumns(mode == QLatin1String("accts") ? clientColumns() : typeColumns());
    gridToFirstCell();
}

void frmJobs::refreshList() {
    // The grid is left as it is while the job frame is in view.
    if (m_jobFrameInView)
        return;
    if (sDGList == QLatin1String("temp") || m_templateFrameInView)
        FillTemplateGrid();
    else if (sDGList == QLatin1String("ACCTS"))
        ShowList(QStringLiteral("accts"));
    else if (sDGList == QLatin1String("TYPE"))
        ShowList(QStringLiteral("type"));
    else
        ShowList(QStringLiteral("job"));
}

void frmJobs::GridClick() {
    if (m_model->rowCount() == 0)
        return;
    if (refuseWhileLoaded())
        return;
    // With no current cell the first row is taken, so the click still opens something.
    const int row = dgList->currentIndex().isValid() ? dgList->currentIndex().row() : 0;
    if (sDGList == QLatin1String("temp")) {
        // Set before the load because LoadTemplate clears it again on failure; set afterwards, a
        // failed load would leave Save in edit mode with an id that is not the clicked one.
        sTempMode = QStringLiteral("Edit");
        LoadTemplate(m_model->data(m_model->index(row, 0), Qt::EditRole).toLongLong());
        return;
    }
    // Sorting and Find make the grid's row differ from the record's position. If the third record
    // is shown on top, row 0 has to move the recordset to position 2.
    adoPrimaryRS.Move(m_model->sourceRow(row));
    const long iID = adoPrimaryRS.Fields(0).toLongLong();
    if (sDGList == QLatin1String("JOB")) {
        DoJob();
    } else if (sDGList == QLatin1String("ACCTS")) {
        emit clientClicked(iID);
    } else if (sDGList == QLatin1String("TYPE")) {
        emit typeClicked(iID);
    }
}

void frmJobs::checkDueJobs() {
    // What the Due column says follows the clock.
    if (sDGList == QLatin1String("JOB"))
        m_model->redraw();
    // One reading of the clock serves both the query and warnNow, so a job cannot fall between two
    // moments.
    const QDateTime now = platform::Clock::now();
    // The query looks from now to this many minutes ahead: a setting of 30 gives an end 1800
    // seconds away. The product is made in 64 bits, so a large setting does not overflow an int.
    const int minutes = Settings::dueWarningMinutes();
    QVector<ListedJobs::DueJob> jobs;
    DbError err;
    // A database not readable now is tried again at the next check; its error is reported elsewhere.
    if (!ListedJobs::unfinishedDueBetween(now, now.addSecs(qint64(minutes) * 60), &jobs, &err))
        return;
    for (const ListedJobs::DueJob& j : jobs) {
        // Checks overlap, so a job is found again while its due time stays in the window; the ids
        // in m_dueWarned keep it from being announced twice.
        if (m_dueWarned.contains(j.id) || !Turnaround::warnNow(j.due, now, minutes))
            continue;
        // Noted before the signal goes out, so a receiver that leads back into this check finds
        // the job already warned of.
        m_dueWarned.insert(j.id);
        emit jobDueSoon(j.reference, j.client, j.due, j.stat);
    }
}

void frmJobs::dgList_DblClick() {
    GridClick();
}

void frmJobs::findChanged() {
    if (sDGList != QLatin1String("JOB"))
        return;
    // Only the model's filter changes; adoPrimaryRS keeps its records, and showEmptyHint uses that
    // to tell "nothing found" from "nothing there".
    m_model->setFilter(kJobReferenceColumn, txtFind->text());
    showTotals();
    gridToFirstCell();
}

void frmJobs::showEmptyHint() {
    QString hint;
    if (m_model->rowCount() == 0 && !m_templateFrameInView) {
        // The sentence about today would mislead if a filter were hiding today's jobs, so it is
        // used only when client, type and, for the owner, typist are all open.
        const bool unfiltered = cmbClient->currentText() == QLatin1String("All") &&
                                cmbAcct->currentText() == QLatin1String("All") &&
                                (!m_owner || !cmbTypist->currentData().isValid());
        // The order of these tests matters. Records read but no rows shown, say 12 and 0, means
        // that Find hid them, and this has to be asked before the reasons for an empty reading.
        if (sDGList == QLatin1String("JOB") && adoPrimaryRS.RecordCount() > 0)
            hint = QStringLiteral("No shown job's reference holds \u201c%1\u201d.").arg(txtFind->text());
        else if (sDGList == QLatin1String("JOB") && optDue->isChecked())
            hint = QStringLiteral("No job is waiting to be submitted.");
        else if (sDGList == QLatin1String("JOB") && optRange[0]->isChecked() && unfiltered)
            hint = QStringLiteral("No jobs today. Data > Jobs > Add (F6) adds one.");
        else if (sDGList == QLatin1String("JOB"))
            hint =
                QStringLiteral("No jobs in the period and filters chosen. Data > Jobs > Add (F6) adds one.");
        else if (sDGList == QLatin1String("ACCTS"))
            hint = QStringLiteral("No clients yet. Data > Clients > Add adds one.");
        else if (sDGList == QLatin1String("TYPE"))
            hint = QStringLiteral("No types yet. Data > Acct/type > Add adds one.");
    }
    lblEmptyGrid->setText(hint);
    lblEmptyGrid->setVisible(!hint.isEmpty());
}

QString frmJobs::gridKey() const {
    // The owner's list has its own key because it has a Typist column more, so its sort and widths
    // are kept apart from those of the plain job list.
    if (sDGList == QLatin1String("JOB"))
        return m_owner ? QStringLiteral("ownerjobs") : QStringLiteral("jobs");
    if (sDGList == QLatin1String("ACCTS"))
        return QStringLiteral("clients");
    if (sDGList == QLatin1String("TYPE"))
        return QStringLiteral("types");
    return QStringLiteral("templates");
}

void frmJobs::restoreGrid() {
    // The sort is kept by caption and not by number, since a number can mean different columns: 12
    // is Due in the plain job list and Typist in the owner's.
    const Settings::GridLayout kept = Settings::gridLayout(gridKey());
    // Stays -1, no sorting, when no caption was kept or the kept one is not among the present
    // columns.
    int column = -1;
    for (int c = 0; c < m_model->columns().size() && !kept.sortCaption.isEmpty(); ++c)
        if (m_model->columns().at(c).caption == kept.sortCaption)
            column = c;
    const Qt::SortOrder order = kept.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Sorting is skipped when the model already stands so. Without a sort column the direction
    // alone is no reason to sort.
    if (column != m_model->sortColumn() || (column >= 0 && order != m_model->sortOrder()))
        m_model->sort(column, order);
    // The header shows the sort without sorting again, and without keeping it as the user's.
    const QSignalBlocker quiet(dgList->horizontalHeader());
    dgList->horizontalHeader()->setSortIndicator(column, order);
}

void frmJobs::rememberGrid() {
    if (m_model->columns().isEmpty())
        return;
    QHeaderView* header = dgList->horizontalHeader();
    // The kept layout is read first and only its sort is changed, so the widths stored by
    // rememberWidth survive.
    Settings::GridLayout kept = Settings::gridLayout(gridKey());
    const int column = header->sortIndicatorSection();
    // An indicator outside the columns is kept as an empty caption, which restoreGrid reads as
    // unsorted.
    kept.sortCaption =
        column >= 0 && column < m_model->columns().size() ? m_model->columns().at(column).caption : QString();
    kept.descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
    Settings::setGridLayout(gridKey(), kept);
}

void frmJobs::rememberWidth(int column) {
    // The last column only takes what is left.
    if (column < 0 || column + 1 >= m_model->columns().size() ||
        m_model->columns().at(column).caption.isEmpty())
        return;
    // Read, changed and written back whole, so the sort and the other columns' widths stay; a
    // width kept earlier under this caption is replaced.
    Settings::GridLayout kept = Settings::gridLayout(gridKey());
    kept.widths.insert(m_model->columns().at(column).caption, dgList->columnWidth(column));
    Settings::setGridLayout(gridKey(), kept);
}

qlonglong frmJobs::rowJobId(int row) const {
    // 0 stands for "no job here". The row actions rely on it to do nothing in the client, type and
    // template lists or for a row number such as -1.
    if (sDGList != QLatin1String("JOB") || row < 0 || row >= m_model->rowCount())
        return 0;
    return m_model->value(row, 0).toLongLong();
}

void frmJobs::openRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // GridClick takes its row from the current cell, so the row has to be made current first.
    dgList->setCurrentIndex(m_model->index(row, 0));
    GridClick();
}

void frmJobs::editRow(int row, int column) {
    if (rowJobId(row) == 0)
        return;
    // The frame's field a column of the list shows; the reference for the others.
    static const QHash<int, int> fieldOf = {{1, 0}, {3, 2}, {4, 10}, {5, 7}, {6, 8}, {7, 9}};
    // Opening can be refused or fail, so m_jobLoaded is asked before a field is chosen. A click in
    // column 6 goes to field 8; one in column 2, which the table lacks, goes to field 10.
    openRow(row);
    if (m_jobLoaded)
        lblJob_Click(fieldOf.value(column, 10));
}

void frmJobs::deleteRow(int row) {
    const qlonglong id = rowJobId(row);
    if (id == 0 || refuseWhileLoaded())
        return;
    // The texts are taken from the row while it is still in the grid; the reference is needed
    // again after the deletion.
    const QString reference = m_model->text(row, kJobReferenceColumn);
    // The three texts go in with one arg() call, so a reference that itself contains "%2" is not
    // taken for a placeholder.
    const QString question = QStringLiteral("Delete job %1 of %2 (%3)?")
                                 .arg(reference, m_model->text(row, 2), m_model->text(row, 1));
    if (MessageBox::show(question, MessageBox::YesNo, MessageBox::Exclamation, QString(),
                         MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    // The row is recorded before the delete, while it can still be read. A failed delete returns
    // before after() and the signal, so no change is announced that did not take place.
    RowChanges::Change change = RowChanges::before(modMain::sDBConn, QStringLiteral("jobs"), id);
    if (!modMain::ActionQry(QStringLiteral("delete from jobs where id=?"), {id}))
        return;
    RowChanges::after(modMain::sDBConn, &change);
    emit changeMade(change, QStringLiteral("Delete job %1").arg(reference));
    listJobs(QStringLiteral("deleteRow"));
}

void frmJobs::markRowSubmitted(int row) {
    if (rowJobId(row) == 0)
        return;
    // Nothing is written here: the job's date and id go out with the signal, and the receiver does
    // the marking.
    emit markSubmittedAsked(m_model->value(row, 1).toDate(), rowJobId(row));
}

void frmJobs::copyRowReference(int row) {
    if (rowJobId(row) != 0)
        QGuiApplication::clipboard()->setText(m_model->value(row, kJobReferenceColumn).toString());
}

bool frmJobs::gridKeyPressed(QKeyEvent* key) {
    // Returns true when the key is used up here. Plain Return is used up even with no current row;
    // Delete is left to others unless the row holds a job.
    const int row = dgList->currentIndex().isValid() ? dgList->currentIndex().row() : -1;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
        if (row >= 0)
            GridClick();
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && rowJobId(row) != 0) {
        deleteRow(row);
        return true;
    }
    return false;
}

void frmJobs::showGridMenu(const QPoint& pos) {
    const QModelIndex at = dgList->indexAt(pos);
    // A point below the last row has no cell, so the menu then serves the current row. With no
    // current row this is -1, and rowJobId turns it into 0.
    const int row = at.isValid() ? at.row() : dgList->currentIndex().row();
    if (rowJobId(row) == 0)
        return;
    dgList->setCurrentIndex(m_model->index(row, at.isValid() ? at.column() : 0));
    const int column = at.isValid() ? at.column() : kJobReferenceColumn;
    // The menu before goes with its own actions, whose functions still hold the former row.
    // Deleting a null pointer at the first call does nothing.
    delete m_gridMenu;
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("gridMenu"));
    auto add = [this](const QString& caption, const char* name, auto action) {
        QAction* a = m_gridMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // Queued: the menu closes before a dialog or a question opens.
        connect(a, &QAction::triggered, this, action, Qt::QueuedConnection);
    };
    // Row and column are captured by value: the actions run queued, after this method has
    // returned.
    add(QStringLiteral("&Open"), "actOpen", [this, row] { openRow(row); });
    add(QStringLiteral("&Edit..."), "actEdit", [this, row, column] { editRow(row, column); });
    add(QStringLiteral("&Delete..."), "actDelete", [this, row] { deleteRow(row); });
    add(QStringLiteral("Mark &Submitted..."), "actMarkSubmitted", [this, row] { markRowSubmitted(row); });
    m_gridMenu->addSeparator();
    add(QStringLiteral("&Copy Reference"), "actCopyReference", [this, row] { copyRowReference(row); });
    if (m_owner) {
        m_gridMenu->addSeparator();
        // addAction does not make the menu the owner of this shared action, so it survives when
        // the next call deletes the menu.
        m_gridMenu->addAction(actMoveJob);
    }
    // popup() returns at once while the menu is still open, which is why the menu is kept in a
    // member and not in a local variable.
    m_gridMenu->popup(dgList->viewport()->mapToGlobal(pos));
}

QStringList frmJobs::shownCaptions() const {
    QStringList captions;
    // Hidden columns are skipped by the same test as in shownRows, so caption n belongs to value n
    // of each row there.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!dgList->isColumnHidden(c))
            captions << m_model->headerData(c, Qt::Horizontal).toString();
    return captions;
}

QVector<QVariantList> frmJobs::shownRows() const {
    QVector<QVariantList> rows;
    rows.reserve(m_model->rowCount());
    // Goes through the model's shown rows, so the result follows the grid's sort and Find filter.
    // The cells hold values, not display text: a job not submitted gives its stored "." here and
    // not "Not submitted".
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!dgList->isColumnHidden(c))
                row << m_model->value(r, c);
        rows << row;
    }
    return rows;
}
