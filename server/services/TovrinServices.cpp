/*
 * Runs the operations on fee records that go through a two-person review, plus the lookups that
 * serve them. findService maps a name to a table entry, whose function parses its parameters and
 * works through the ServiceContext it is given. A call that writes makes its checks first, then
 * changes the store, then calls audit, which reads the record again to log the result. Calls on an
 * existing record lock it before judging its state, so the state checked is the state changed.
 * Refusals leave as ServiceError, ahead of the first write.
 */
#include "services/TovrinServices.h"

#include "services/Directory.h"
#include "services/ParamDocument.h"
#include "services/RecordList.h"
#include "services/RecordStore.h"
#include "services/ReviewStamp.h"
#include "services/SafeText.h"
#include "services/ServiceError.h"

#include <QStringList>
#include <data/AdoXml.h>
#include <data/Recordset.h>
#include <limits>

namespace qzserver {
namespace {

// Keys and account set numbers are held to the int range because they are narrowed later:
// accountSetOf casts to int, and add returns the new key as the int result code.
constexpr qint64 kMaxKey = std::numeric_limits<int>::max();
constexpr int kMaxFundCodeLength = 32;

// ---- Rights and rules ---------------------------------------------------------------------

/// The operator's rights on the account set; refuses one they may not see.
int requireVisible(ServiceContext& context, int accountSet) {
    // No grant at all and a grant lacking one bit are different answers: the first closes the
    // account set, the second still lets the operator look at it. requireRight builds on this and
    // reports the missing right by name.
    const std::optional<int> grant = context.directory.bookGrant(context.user, accountSet);
    if (!grant)
        throw ServiceError(QStringLiteral("无权访问账套 %1").arg(accountSet));
    return *grant;
}

void requireRight(ServiceContext& context, int accountSet, int bit, const QString& what) {
    // The grant is a bit mask. A grant of 5 holds bits 1 and 4, so asking for bit 2 gives 5 & 2 =
    // 0 and is refused.
    if (!(requireVisible(context, accountSet) & bit))
        throw ServiceError(QStringLiteral("没有账套 %1 的%2权限").arg(accountSet).arg(what));
}

/// Refuses a change sent with review off to an account set whose changes must be reviewed.
void requireReviewMode(ServiceContext& context, int accountSet, bool reviewOn) {
    if (reviewOn)
        return;
    const std::optional<Directory::Book> book = context.directory.book(accountSet);
    if (book && book->reviewRequired)
        throw ServiceError(
            QStringLiteral("账套 %1 的修改须经复核，请在复核模式下操作").arg(accountSet));
}

// Callers pass the flag of a pending version, so whatever is neither an addition nor a
// modification is named a deletion. The default branch of review applies the same reading.
QString pendingKind(int flag) {
    switch (flag) {
    case vfAddition:
        return QStringLiteral("新增");
    case vfModification:
        return QStringLiteral("修改");
    default:
        return QStringLiteral("删除");
    }
}

/// The record, locked for this transaction; refuses a key without a record or one in an
/// account set the operator may not see.
/// The record, for an operator who may see its account set; one in an account set they may
/// not see is answered as not existing, so that nobody learns where it is.
RecordState visibleRecord(ServiceContext& context, qint64 id, bool lock) {
    std::optional<RecordState> state = context.store.read(id, lock);
    if (!state || !context.directory.bookGrant(context.user, state->accountSet))
        throw ServiceError(QStringLiteral("记录 %1 不存在（可能已被删除）").arg(id));
    return *state;
}

// For the calls that go on to write. Their checks on the pending version hold only if nobody can
// change the record before the write; view changes nothing and reads without the lock.
RecordState lockRecord(ServiceContext& context, qint64 id) {
    return visibleRecord(context, id, true);
}

/// Refuses to touch a record while another operator's change of it awaits review.
void refuseForeignPending(ServiceContext& context, const RecordState& state) {
    // The operator's own pending version passes, and the caller decides what to do with it: edit
    // may update it, remove refuses it. Name and kind go into one arg call so that a "%3" inside
    // an operator's name is not taken for a placeholder.
    if (state.pending && state.pending->maker != context.user)
        throw ServiceError(QStringLiteral("记录 %1 有%2提交的%3等待复核，复核或撤回之前不能改动")
                               .arg(state.id)
                               .arg(context.directory.operatorName(state.pending->maker),
                                    pendingKind(state.pending->flag)));
}

/// Writes the audit entry of an accepted change of record `id`, whose state before it was
/// `before`.
void audit(ServiceContext& context, const QString& action, int accountSet, qint64 id,
           const std::optional<RecordState>& before) {
    // The state after the change is read back from the store here, so this must follow the last
    // write of the call. The state before it has to come from the caller, who read it before
    // writing; add has none and passes nullopt.
    context.store.audit({context.user, context.now, action, id, accountSet,
                         RecordState::toAuditText(before),
                         RecordState::toAuditText(context.store.read(id, false))});
}

// ---- Parameters ---------------------------------------------------------------------------

const QStringList kSaveNames{QStringLiteral("ItemID"), QStringLiteral("ztbh"),
                             QStringLiteral("type"),   QStringLiteral("cqrq"),
                             QStringLiteral("djrq"),   QStringLiteral("fundcode"),
                             QStringLiteral("dwsqje"), QStringLiteral("qyfe"),
                             QStringLiteral("qyje"),   QStringLiteral("Verify")};

// The lower bound of 1 keeps out 0, which stands for a record not yet created; add therefore reads
// ItemID itself.
qint64 itemId(const ParamDocument& document) {
    return document.integer(QStringLiteral("ItemID"), 1, kMaxKey);
}

/// The stamp of the pending version the operator listed or viewed (ReviewStamp.h).
QString stampOf(const ParamDocument& document) {
    // Checking the shape first separates a malformed parameter from a stamp that is merely out of
    // date, which review and withdraw answer with a message of their own.
    const QString stamp = document.text(QStringLiteral("Stamp"));
    if (!isReviewStampShaped(stamp))
        throw ServiceError(
            QStringLiteral("参数 Stamp 须为列表或查询给出的复核标记（%1 位十六进制数）")
                .arg(kReviewStampLength));
    return stamp;
}

int accountSetOf(const ParamDocument& document, const QString& name) {
    return int(document.integer(name, 1, kMaxKey));
}

/// The record values of an addition or an edit, with the rules that need no database.
RecordValues readValues(const ParamDocument& document) {
    RecordValues values;
    // The cast cannot lose anything, as the range check leaves only 0, 1 and 2.
    values.type = int(document.integer(QStringLiteral("type"), 0, 2));
    values.registrationDate = document.date(QStringLiteral("djrq"));
    values.exRightDate = document.date(QStringLiteral("cqrq"));
    values.fundCode = document.text(QStringLiteral("fundcode"));
    // The formats given here also describe the numeric columns in viewResult, so an amount
    // accepted on input fits the column it is later shown in.
    values.perUnitAmount = document.decimal(QStringLiteral("dwsqje"), kPerUnitAmountFormat);
    values.shares = document.decimal(QStringLiteral("qyfe"), kSharesFormat);
    values.amount = document.decimal(QStringLiteral("qyje"), kAmountFormat);
    if (values.fundCode.isEmpty())
        throw ServiceError(QStringLiteral("缺少基金代码"));
    // The length counts UTF-16 units. The same constant sizes the fund code columns of viewResult
    // and fundCodes, so raising it widens those too.
    if (values.fundCode.size() > kMaxFundCodeLength)
        throw ServiceError(QStringLiteral("基金代码过长"));
    // Equal dates pass: registration and ex-right on the same day are accepted, and only an
    // ex-right date at least one day earlier is refused.
    if (values.exRightDate < values.registrationDate)
        throw ServiceError(QStringLiteral("除权日期不能早于登记日期"));
    return values;
}

void requireFund(ServiceContext& context, int accountSet, const QString& fundCode) {
    // Membership is tested per account set, so a fund that exists elsewhere is refused as well.
    // The code is the client's own text and is quoted through echoed.
    if (!context.directory.fundBelongs(accountSet, fundCode))
        throw ServiceError(
            QStringLiteral("基金 %1 不属于账套 %2").arg(echoed(fundCode)).arg(accountSet));
}

// ---- Result record sets -------------------------------------------------------------------

ado::FieldInfo field(const char* name, ado::DataTypeEnum type, int size = 0,
                     Decimal::Format format = {0, 0}, int attributes = 0) {
    // Precision counts the digits on both sides of the point: 10 whole digits with a scale of 2
    // give 12. Columns that are not numeric keep the zero format and get precision 0.
    const int precision = format.wholeDigits + format.scale;
    return {QString::fromLatin1(name), type, size, precision, format.scale, attributes, false};
}

// Set on the two columns versionRow may leave Null: the reviewer and the stamp.
constexpr int kNullable = ado::adFldIsNullable | ado::adFldMayBeNull;

QVariantList versionRow(const RecordState& state, const RecordVersion& version) {
    const RecordValues& values = version.values;
    // The values carry no names, so their order must match the column list in viewResult; a column
    // added or moved in one has to be changed in the other. Amounts travel as decimal text rather
    // than as doubles, which avoids rounding.
    return {state.id,
            state.accountSet,
            values.type,
            values.registrationDate,
            values.exRightDate,
            values.fundCode,
            values.perUnitAmount.text(),
            values.shares.text(),
            values.amount.text(),
            version.flag,
            QString::number(version.maker),
            version.reviewer ? QVariant(QString::number(*version.reviewer)) : QVariant(),
            version.flag > vfCurrent ? QVariant(reviewStamp(state.id, version)) : QVariant()};
}

QString viewResult(const RecordState& state, bool reviewOn) {
    const ado::RecordsetPtr result = ado::Recordset::Create({
        field("L_ID", ado::adInteger, 4, {}, ado::adFldKeyColumn),
        field("l_ztbh", ado::adInteger, 4),
        field("l_type", ado::adInteger, 4),
        field("d_djrq", ado::adDBDate),
        field("d_cqrq", ado::adDBDate),
        field("vc_fundcode", ado::adVarWChar, kMaxFundCodeLength),
        field("en_dwsqje", ado::adNumeric, 0, kPerUnitAmountFormat),
        field("en_qyfe", ado::adNumeric, 0, kSharesFormat),
        field("en_qyje", ado::adNumeric, 0, kAmountFormat),
        field("l_xgbz", ado::adInteger, 4),
        field("vc_llr", ado::adVarWChar, 20),
        field("VC_FHR", ado::adVarWChar, 20, {}, kNullable),
        field("vc_stamp", ado::adVarWChar, int(kReviewStampLength), {}, kNullable),
    });
    // A pending addition has no current version and yields only the pending row. With review off,
    // view has already refused such a record, so this row is then present.
    if (state.current)
        result->AppendRow(versionRow(state, *state.current));
    if (reviewOn && state.pending)
        result->AppendRow(versionRow(state, *state.pending));
    return ado::RecordsetToXml(*result);
}

// ---- Services -----------------------------------------------------------------------------

ServiceOutcome list(ServiceContext& context, const QString& params) {
    const ParamDocument document =
        ParamDocument::parse(params, {QStringLiteral("FundID"), QStringLiteral("Verify")});
    const QList<int> accountSets = document.numberList(QStringLiteral("FundID"));
    const bool reviewOn = document.flag(QStringLiteral("Verify"));
    // One account set without a grant refuses the whole list instead of being left out silently,
    // and it does so before any record is read.
    for (const int accountSet : accountSets)
        requireVisible(context, accountSet);
    return {0, ado::RecordsetToXml(*listRecords(context.connection, accountSets, reviewOn))};
}

ServiceOutcome view(ServiceContext& context, const QString& params) {
    const ParamDocument document = ParamDocument::parse(
        params, {QStringLiteral("ItemID"), QStringLiteral("Verify"), QStringLiteral("Action")});
    const qint64 id = itemId(document);
    const bool reviewOn = document.flag(QStringLiteral("Verify"));
    // A missing Action and an empty one are treated alike, and both behave as View.
    const QString action = document.has(QStringLiteral("Action"))
                               ? document.text(QStringLiteral("Action"))
                               : QString();
    if (!action.isEmpty() && action != u"View" && action != u"Edit")
        throw ServiceError(QStringLiteral("参数 Action 须为 View 或 Edit"));

    const RecordState state = visibleRecord(context, id, false);
    // Asking for Edit changes nothing by itself; the right is tested early, and edit tests it
    // again when the values come back.
    if (action == u"Edit")
        requireRight(context, state.accountSet, grantEdit, QStringLiteral("修改"));
    if (!reviewOn && !state.current)
        throw ServiceError(
            QStringLiteral("记录 %1 是等待复核的新增记录，请在复核模式下查看").arg(id));
    return {0, viewResult(state, reviewOn)};
}

ServiceOutcome add(ServiceContext& context, const QString& params) {
    const ParamDocument document = ParamDocument::parse(params, kSaveNames);
    // The range admits other keys so that they reach this clearer message. The real key comes from
    // the store further down.
    if (document.integer(QStringLiteral("ItemID"), 0, kMaxKey) != 0)
        throw ServiceError(QStringLiteral("新建记录的 ItemID 须为 0"));
    const int accountSet = accountSetOf(document, QStringLiteral("ztbh"));
    const RecordValues values = readValues(document);
    const bool reviewOn = document.flag(QStringLiteral("Verify"));

    // The right is checked before the review mode and the fund, so an operator without access does
    // not learn from the answer how the account set is configured or which funds it holds.
    requireRight(context, accountSet, grantEdit, QStringLiteral("新建"));
    requireReviewMode(context, accountSet, reviewOn);
    requireFund(context, accountSet, values.fundCode);

    const qint64 id = context.store.create(accountSet);
    RecordVersion version;
    // The flag and the pending argument of insertVersion must agree. With review on, the record
    // starts with a pending addition and no current version; with review off, it starts with a
    // current version and nothing pending.
    version.flag = reviewOn ? vfAddition : vfCurrent;
    version.values = values;
    version.maker = context.user;
    version.madeAt = context.now;
    context.store.insertVersion(id, accountSet, reviewOn, version);
    audit(context, QStringLiteral("add"), accountSet, id, std::nullopt);
    return {int(id), {}};
}

ServiceOutcome edit(ServiceContext& context, const QString& params) {
    const ParamDocument document = ParamDocument::parse(params, kSaveNames);
    const qint64 id = itemId(document);
    const int accountSet = accountSetOf(document, QStringLiteral("ztbh"));
    const RecordValues values = readValues(document);
    const bool reviewOn = document.flag(QStringLiteral("Verify"));

    const RecordState state = lockRecord(context, id);
    // The account set the client sent is only compared, never written to the record. Once this
    // passes, the two are equal and the checks below may use either.
    if (accountSet != state.accountSet)
        throw ServiceError(QStringLiteral("记录 %1 属于账套 %2，不能移到账套 %3")
                               .arg(id)
                               .arg(state.accountSet)
                               .arg(accountSet));
    requireRight(context, accountSet, grantEdit, QStringLiteral("修改"));
    requireReviewMode(context, accountSet, reviewOn);
    requireFund(context, accountSet, values.fundCode);
    // After this call a pending version, if there is one, is the operator's own; the branch below
    // depends on that.
    refuseForeignPending(context, state);

    if (state.pending) {
        // The operator's own pending change: an addition or modification takes the new values.
        if (!reviewOn)
            throw ServiceError(
                QStringLiteral("记录 %1 有您提交的%2等待复核，请在复核模式下修改或先撤回")
                    .arg(id)
                    .arg(pendingKind(state.pending->flag)));
        if (state.pending->flag == vfDeletion)
            throw ServiceError(
                QStringLiteral("记录 %1 已提交删除、等待复核，请先撤回删除再修改").arg(id));
        // The comparison is with the pending values, not the current ones, so an edit back to the
        // current values is still written and stays pending. Returning here also skips the audit
        // entry.
        if (state.pending->values == values)
            return {};
        // The copy keeps flag and maker, so a pending addition stays an addition. The new values
        // change the stamp, and a reviewer who saw the old ones is refused.
        RecordVersion pending = *state.pending;
        pending.values = values;
        pending.madeAt = context.now;
        context.store.updateVersion(id, true, pending);
    } else {
        // Reading current without a test relies on a record with nothing pending having a current
        // version.
        if (state.current->values == values)
            return {};
        // Starting from an empty version leaves the reviewer unset, so a direct edit does not
        // carry an earlier review over to values nobody reviewed.
        RecordVersion version;
        version.values = values;
        version.maker = context.user;
        version.madeAt = context.now;
        if (reviewOn) {
            // With review on, the modification is inserted beside the current version, which stays
            // in force until review. Without it, the current version is overwritten in place.
            version.flag = vfModification;
            context.store.insertVersion(id, accountSet, true, version);
        } else {
            version.flag = vfCurrent;
            context.store.updateVersion(id, false, version);
        }
    }
    audit(context, QStringLiteral("edit"), accountSet, id, state);
    return {};
}

ServiceOutcome remove(ServiceContext& context, const QString& params) {
    const ParamDocument document =
        ParamDocument::parse(params, {QStringLiteral("Verify"), QStringLiteral("ItemID")});
    const bool reviewOn = document.flag(QStringLiteral("Verify"));
    const qint64 id = itemId(document);

    const RecordState state = lockRecord(context, id);
    requireRight(context, state.accountSet, grantDelete, QStringLiteral("删除"));
    requireReviewMode(context, state.accountSet, reviewOn);
    refuseForeignPending(context, state);
    // Only the operator's own pending version can get this far. It is refused rather than
    // replaced, since a record holds one pending version at a time.
    if (state.pending)
        throw ServiceError(QStringLiteral("记录 %1 有您提交的%2等待复核，请先撤回")
                               .arg(id)
                               .arg(pendingKind(state.pending->flag)));

    if (reviewOn) {
        // The deletion copies the current values so that the reviewer sees, and the stamp covers,
        // what will be removed. The reviewer and review time belong to the earlier version and
        // must not appear on this one.
        RecordVersion deletion = *state.current;
        deletion.flag = vfDeletion;
        deletion.maker = context.user;
        deletion.madeAt = context.now;
        deletion.reviewer.reset();
        deletion.reviewedAt.clear();
        context.store.insertVersion(id, state.accountSet, true, deletion);
    } else {
        context.store.removeRecord(id);
    }
    audit(context, QStringLiteral("delete"), state.accountSet, id, state);
    return {};
}

ServiceOutcome review(ServiceContext& context, const QString& params) {
    const ParamDocument document =
        ParamDocument::parse(params, {QStringLiteral("ItemID"), QStringLiteral("Stamp")});
    const qint64 id = itemId(document);
    const QString stamp = stampOf(document);

    const RecordState state = lockRecord(context, id);
    requireRight(context, state.accountSet, grantReview, QStringLiteral("复核"));
    if (!state.pending)
        throw ServiceError(QStringLiteral("记录 %1 没有等待复核的改动").arg(id));
    // The maker may not approve their own change, even when they hold the review right.
    if (state.pending->maker == context.user)
        throw ServiceError(QStringLiteral("记录 %1 的%2是您本人提交的，须由其他操作员复核")
                               .arg(id)
                               .arg(pendingKind(state.pending->flag)));
    // Compared under the lock, so the version cannot change between this test and the writes
    // below. If the maker altered the shares from 100 to 200 after the reviewer looked, the stamps
    // differ and the review is refused.
    if (reviewStamp(id, *state.pending) != stamp)
        throw ServiceError(
            QStringLiteral("记录 %1 的待复核内容已被改动，请刷新后重新复核").arg(id));

    switch (state.pending->flag) {
    case vfAddition:
        context.store.promotePendingAddition(id, context.user, context.now);
        break;
    case vfModification: {
        // The new current version keeps the maker and time of the modification and gains the
        // reviewer. It is copied from the state read earlier, so removing the pending version
        // first loses nothing.
        RecordVersion current = *state.pending;
        current.flag = vfCurrent;
        current.reviewer = context.user;
        current.reviewedAt = context.now;
        context.store.removeVersion(id, true);
        context.store.updateVersion(id, false, current);
        break;
    }
    // Every flag not handled above ends in removal of the record, so a new kind of pending change
    // needs its own case here.
    default:
        context.store.removeRecord(id);
        break;
    }
    audit(context, QStringLiteral("verify"), state.accountSet, id, state);
    return {};
}

ServiceOutcome withdraw(ServiceContext& context, const QString& params) {
    const ParamDocument document =
        ParamDocument::parse(params, {QStringLiteral("ItemID"), QStringLiteral("Stamp")});
    const qint64 id = itemId(document);
    const QString stamp = stampOf(document);

    const RecordState state = lockRecord(context, id);
    requireRight(context, state.accountSet, grantEdit, QStringLiteral("撤回"));
    if (!state.pending)
        throw ServiceError(QStringLiteral("记录 %1 没有等待复核的改动可撤回").arg(id));
    // The reverse of the maker test in review: here only the maker may go on.
    if (state.pending->maker != context.user)
        throw ServiceError(QStringLiteral("记录 %1 的%2由%3提交，只有提交人能撤回")
                               .arg(id)
                               .arg(pendingKind(state.pending->flag),
                                    context.directory.operatorName(state.pending->maker)));
    if (reviewStamp(id, *state.pending) != stamp)
        throw ServiceError(
            QStringLiteral("记录 %1 的待复核内容已被改动，请刷新后再决定是否撤回").arg(id));

    // A pending addition is all the record consists of, so the record goes with it; removing just
    // the version would leave a record with none. For a modification or deletion the current
    // version remains as it was.
    if (state.pending->flag == vfAddition)
        context.store.removeRecord(id);
    else
        context.store.removeVersion(id, true);
    audit(context, QStringLiteral("undo"), state.accountSet, id, state);
    return {};
}

ServiceOutcome fundCodes(ServiceContext& context, const QString& params) {
    const ParamDocument document = ParamDocument::parse(params, {QStringLiteral("ztbh")});
    const int accountSet = accountSetOf(document, QStringLiteral("ztbh"));
    requireVisible(context, accountSet);

    const ado::RecordsetPtr result = ado::Recordset::Create(
        {field("jjdm", ado::adVarWChar, kMaxFundCodeLength), field("jjmc", ado::adVarWChar, 200)});
    const auto statement = context.connection.prepare(
        QStringLiteral("SELECT vc_fundcode, vc_fundname FROM qz_fund WHERE l_ztbh = ? ORDER BY "
                       "l_order, vc_fundcode"));
    // Parameters are numbered from 1, while the result columns read below are numbered from 0.
    statement->bind(1, qint64(accountSet));
    while (statement->step())
        result->AppendRow({statement->text(0), statement->text(1)});
    return {0, ado::RecordsetToXml(*result)};
}

ServiceOutcome accountSetName(ServiceContext& context, const QString& params) {
    const ParamDocument document = ParamDocument::parse(params, {QStringLiteral("ZTBH")});
    const QList<int> accountSets = document.numberList(QStringLiteral("ZTBH"));
    // An empty list has no name to answer, so it is refused instead of giving a row with an empty
    // text.
    if (accountSets.isEmpty())
        throw ServiceError(QStringLiteral("参数 ZTBH 没有给出账套号"));
    QStringList names;
    for (const int accountSet : accountSets) {
        requireVisible(context, accountSet);
        const std::optional<Directory::Book> book = context.directory.book(accountSet);
        // An account set without a directory entry shows its number, so the joined text still has
        // one part for each number asked for.
        names.append(book ? book->name : QString::number(accountSet));
    }
    const ado::RecordsetPtr result =
        ado::Recordset::Create({field("vc_name", ado::adVarWChar, 200)});
    result->AppendRow({names.join(u',')});
    return {0, ado::RecordsetToXml(*result)};
}

// The mode has to fit what the function does: those that change the store are entered as Write,
// the lookups as Read. A new service becomes reachable only through an entry here.
const ServiceEntry kServices[] = {
    {"QZTOVRIN_PLUS_LIST", TransactionMode::Read, list},
    {"QZTOVRIN_PLUS_VIEW", TransactionMode::Read, view},
    {"QZTOVRIN_PLUS_ADD", TransactionMode::Write, add},
    {"QZTOVRIN_PLUS_EDIT", TransactionMode::Write, edit},
    {"QZTOVRIN_PLUS_DEL", TransactionMode::Write, remove},
    {"QZTOVRIN_PLUS_VERIFY", TransactionMode::Write, review},
    {"QZTOVRIN_PLUS_UNDO", TransactionMode::Write, withdraw},
    {"QZTOVRIN_PLUS_GetFundCode", TransactionMode::Read, fundCodes},
    {"GetZTMC_List_Trade", TransactionMode::Read, accountSetName},
};

} // namespace

const ServiceEntry* findService(const QString& name) {
    for (const ServiceEntry& entry : kServices) {
        // The comparison is case-sensitive, and the pointer returned refers to the static table,
        // so callers may keep it and must not free it.
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

} // namespace qzserver
