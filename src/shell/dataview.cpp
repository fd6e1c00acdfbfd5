/*
 * Binds a window's controls to the current row of one statement and writes choice ticks back as
 * they happen. A RowModel holds the fetched rows and a QDataWidgetMapper copies the current row
 * into the controls by column index. refresh() opens the connection on first use, runs the record
 * source, maps each binding's field to its column and shows the first row. Each time the view
 * changes a control itself, the m_filling flag is raised, so the toggled handler of a bindChoice
 * box writes only changes made by the user. A failed write re-reads the rows into a fresh model,
 * which replaces the old one only if it is complete.
 */
#include "dataview.h"

#include "access.h"
#include "application.h"
#include "window.h"

#include <QCheckBox>
#include <QDataWidgetMapper>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlRecord>

#include "database.h"
#include "rowmodel.h"

namespace vextor {

// The connection name is built from the window's name and the view's name, joined by a dot, such
// as "Form211.answers", and then made unique by the store.
DataView::DataView(Window &owner, const QString &name)
    : QObject(&owner)
    , m_owner(owner)
    , m_connection(store::uniqueConnectionName(owner.name() + QLatin1Char('.') + name))
{
    setObjectName(name);
    m_model = new store::RowModel(this);
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(m_model);
    // With manual submit the mapper never writes control changes back to the model, so
    // writeChoice() is the only path by which a tick reaches it.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    owner.addView(this);
}

DataView::~DataView()
{
    // Every query on the connection must be gone before it is removed.
    delete m_mapper;
    delete m_model;
    // The view's own handle is dropped so that no reference to the connection remains when the
    // store closes it.
    m_db = QSqlDatabase();
    store::close(m_connection);
}

void DataView::setSessionProgress(std::function<store::SessionProgress()> progress)
{
    m_sessionProgress = std::move(progress);
    m_model->setSessionProgress(m_sessionProgress);
}

bool DataView::ensureConnection()
{
    // Once open, the connection is reused for every refresh. After a failed open the handle is
    // reset, so the next call tries again and reports the error again.
    if (m_db.isOpen())
        return true;
    store::DatabaseError error;
    m_db = store::open(m_connection, m_owner.app().database(), &error);
    if (error.isError()) {
        m_db = QSqlDatabase();
        m_owner.app().reportDatabaseError(error);
        return false;
    }
    return true;
}

bool DataView::refresh()
{
    // Reset first, so that any failure below leaves the view with no current row and bof() true.
    m_row = -1;
    if (!ensureConnection()) {
        m_model->clear();
        return false;
    }
    // The reason is read before the model is cleared and the controls are emptied.
    if (!m_model->run(m_recordSource, m_db)) {
        const QString reason = m_model->lastError().text();
        m_model->clear();
        clearControls();
        reportFailure(reason);
        return false;
    }
    if (!applyBindings())
        return false;
    if (m_model->rowCount() > 0)
        m_row = 0;
    showCurrent();
    return true;
}

bool DataView::applyBindings()
{
    // Changing the mapping can set the controls, and those changes must not count as ticks.
    const Filling filling(m_filling);
    m_mapper->clearMapping();
    const QSqlRecord record = m_model->record();
    for (const Binding &binding : std::as_const(m_bindings)) {
        if (!binding.control)
            continue;
        // Columns are looked up by name, because the order of fields depends on the statement. One
        // missing field fails the whole refresh.
        const int column = record.indexOf(binding.field);
        if (column < 0) {
            m_model->clear();
            clearControls();
            reportFailure(QStringLiteral("no such field: %1").arg(binding.field));
            return false;
        }
        m_mapper->addMapping(binding.control, column, binding.property);
    }
    return true;
}

void DataView::bind(QWidget *control, const QString &field)
{
    // QLabel and QLineEdit show the field through "text". ChoiceBox is tested before QCheckBox
    // because it is a QCheckBox and would otherwise be caught by the plain-box branch.
    QByteArray property = "text";
    if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
        edit->setReadOnly(true);
        property = "plainText";
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setReadOnly(true);
    } else if (auto *choice = qobject_cast<ChoiceBox *>(control)) {
        // Shows the field and nothing else: no click, key or accessible action changes it.
        choice->setReadOnly(true);
        property = "shown";
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        // A plain box bound this way takes neither mouse clicks nor the focus, so the user cannot
        // change it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        property = "checked";
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        // Field text is shown literally, never as rich text.
        label->setTextFormat(Qt::PlainText);
    }
    m_bindings.append({control, field, property});
}

void DataView::bindChoice(QCheckBox *box, const QString &field, int exam, int choice, const QString &keyField)
{
    // Unlike bind(), the box is left writable. The model is told which exam, choice and key field
    // its writes belong to.
    m_bindings.append({box, field, "checked"});
    m_model->addChoice(field, {exam, choice, keyField});
    // Every change of the box's state is a tick to write, whatever made it: a click, a key,
    // or an accessible Toggle action, which emits no clicked(). The view's own filling of
    // the box is not.
    connect(box, &QCheckBox::toggled, this, [this, field](bool checked) {
        if (!m_filling)
            writeChoice(field, checked);
    });
}

void DataView::writeChoice(const QString &field, bool checked)
{
    if (bof() || eof()) {
        // Nothing was written: the box shows again what the view holds.
        showCurrent();
        return;
    }
    QString reason;
    {
        // The flag stays raised through the whole repair, so restoring the box's state here cannot
        // trigger another write.
        const Filling filling(m_filling);
        // A tick is written as 1 and a cleared box as 0, in the column the field occupies in the
        // current record.
        if (m_model->setData(m_model->index(m_row, m_model->record().indexOf(field)), checked ? 1 : 0))
            return;
        reason = m_model->writeError();
        // Read back what the database holds and stay on this row. A file that refuses even
        // the read (locked by another program, an I/O error) must not take the questions off
        // the screen: the rows read before stay.
        auto *fresh = new store::RowModel(this);
        // The fresh model carries the same choice bindings and progress callback, so later ticks
        // still write.
        fresh->setChoices(m_model->choices());
        fresh->setSessionProgress(m_sessionProgress);
        if (fresh->run(m_recordSource, m_db) && hasBoundFields(fresh->record())) {
            // The mapper is moved to the fresh model before the old one is deleted, so it never
            // points at a freed model.
            m_mapper->setModel(fresh);
            delete m_model;
            m_model = fresh;
        } else {
            delete fresh;
        }
        const int row = m_row;
        // The current row is kept within the new row count. For example, row 7 with 5 fresh rows
        // becomes row 4, and with no rows it becomes -1.
        m_row = qMin(row, m_model->rowCount() - 1);
        applyBindings();
        showCurrent();
    }
    // Shown only after the flag has been restored.
    m_owner.app().message(
        QStringLiteral("Your answer was not saved.\n\n%1").arg(m_owner.app().database().error(reason).message()),
        QMessageBox::Ok, QMessageBox::Warning);
}

bool DataView::hasBoundFields(const QSqlRecord &record) const
{
    for (const Binding &binding : m_bindings) {
        // Bindings whose controls are gone are ignored, as they are in applyBindings().
        if (binding.control && record.indexOf(binding.field) < 0)
            return false;
    }
    return true;
}

void DataView::reportFailure(const QString &reason)
{
    m_owner.app().reportDatabaseError(m_owner.app().database().error(reason));
}

int DataView::recordCount() const
{
    return m_model->rowCount();
}

bool DataView::bof() const
{
    return recordCount() == 0 || m_row < 0;
}

bool DataView::eof() const
{
    return recordCount() == 0 || m_row >= recordCount();
}

void DataView::moveFirst()
{
    if (recordCount() == 0)
        return;
    m_row = 0;
    showCurrent();
}

void DataView::moveLast()
{
    if (recordCount() == 0)
        return;
    m_row = recordCount() - 1;
    showCurrent();
}

void DataView::moveNext()
{
    if (recordCount() == 0)
        return;
    // The row may go one past the last row, into eof, or one before the first, into bof. For
    // example, with 3 rows, moving next from row 2 gives row 3.
    m_row = qMin(m_row + 1, recordCount());
    showCurrent();
}

void DataView::movePrevious()
{
    if (recordCount() == 0)
        return;
    m_row = qMax(m_row - 1, -1);
    showCurrent();
}

int DataView::step(int direction)
{
    if (recordCount() == 0)
        return 0;
    const int from = m_row;
    // Unlike the moves, the row is kept inside the rows. For example, with 3 rows at row 2,
    // step(+1) stays on row 2 and returns 0.
    m_row = qBound(0, m_row + direction, recordCount() - 1);
    showCurrent();
    return m_row - from;
}

QVariant DataView::field(const QString &name) const
{
    if (bof() || eof())
        return {};
    return m_model->value(m_row, name);
}

void DataView::showCurrent()
{
    // Setting the current index copies values into the boxes, which must not count as ticks.
    const Filling filling(m_filling);
    if (recordCount() == 0) {
        clearControls();
        return;
    }
    // Before the first or after the last row the controls keep the row they showed.
    if (m_row >= 0 && m_row < recordCount())
        m_mapper->setCurrentIndex(m_row);
}

void DataView::clearControls()
{
    const Filling filling(m_filling);
    for (const Binding &binding : std::as_const(m_bindings)) {
        if (!binding.control)
            continue;
        // Check boxes are set to unticked and every other control to empty text, through the
        // property each one was bound with.
        if (qobject_cast<QCheckBox *>(binding.control))
            binding.control->setProperty(binding.property.constData(), false);
        else
            binding.control->setProperty(binding.property.constData(), QString());
    }
}

} // namespace vextor
