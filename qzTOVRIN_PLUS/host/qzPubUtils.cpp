/*
 * Reaches the host's functions and its shared memory, and gives each screen a plain result when
 * the host is absent. Functions are resolved by hostProc at each call and tested for null before
 * use. The settings block is the one piece of lasting state: OpenGlobalMemory maps it,
 * GlobalMemory hands out views of it, CloseGlobalMemory drops it. SkinForm depends on that block,
 * so skinning has no effect before it is opened.
 */
#include "qzPubUtils.h"

#include "Dllinterface.h"
#include "HostProcs.h"
#include "Qziniutils.h"
#include "sys/NamedSharedMemory.h"
#include "ui/TApplication.h"
#include "ui/TStrings.h"

#include <QFileInfo>
#include <memory>

namespace tovrin {

namespace {

/// Holds back a list's change notification for the life of the guard.
class UpdateGuard {
public:
    // A null list is accepted because FillDictionary's callers may leave out either one.
    explicit UpdateGuard(vcl::TStrings* list) : m_list(list) {
        if (m_list)
            m_list->BeginUpdate();
    }
    ~UpdateGuard() {
        if (m_list)
            m_list->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    vcl::TStrings* m_list;
};

bool joinsCodeByDefault(const char* dictName) {
    const QString name = QString::fromUtf8(dictName);
    return name == QStringLiteral("用户账套") || name == QStringLiteral("基金账套") ||
           name == QStringLiteral("管理账套");
}

// The cast is unchecked: Proc has to match the exported function's real signature and calling
// convention.
template <typename Proc> Proc hostProc(const char* library, const char* function) {
    return reinterpret_cast<Proc>(
        qz::GetLibProcAddress(QString::fromLatin1(library), QString::fromLatin1(function)));
}

/// The block this module has open, for the module's whole life.
std::unique_ptr<vcl::NamedSharedMemory>& openBlock() {
    static std::unique_ptr<vcl::NamedSharedMemory> block;
    return block;
}

} // namespace

int FillDictionary(const char* DictName, vcl::TStrings* Codes, vcl::TStrings* Captions,
                   std::optional<bool> JoinCode, bool AddAll) {
    const auto fill =
        hostProc<qz::FillDictionaryToItemsProc>(qz::kCommonLibrary, "FillDictionaryToItems");
    if (!fill)
        return 0;
    // Taken before the fill and held until return, so filling, prefixing and inserting are all
    // covered by one update.
    const UpdateGuard codesGuard(Codes);
    const UpdateGuard captionsGuard(Captions);
    const int count = fill(DictName, Codes, Captions);
    if (count <= 0)
        return count;
    // An explicit true or false wins; only an absent JoinCode lets the dictionary's name decide.
    if (JoinCode.value_or(joinsCodeByDefault(DictName)) && Codes && Captions) {
        for (int i = 0; i < count && i < Codes->Count() && i < Captions->Count(); ++i)
            Captions->SetStrings(i, Codes->Strings(i) + u'_' + Captions->Strings(i));
    }
    // Must follow the prefixing, otherwise the extra entry would read "0_<全部>" and the loop would
    // miss the last real one. Three entries give lists of four and still an answer of 3.
    if (AddAll && count > 1) {
        if (Codes)
            Codes->Insert(0, QStringLiteral("0"));
        if (Captions)
            Captions->Insert(0, QStringLiteral("<全部>"));
    }
    return count;
}

int FillDictionary(const char* DictName, vcl::TStrings* Codes, vcl::TStrings* Captions) {
    return FillDictionary(DictName, Codes, Captions, std::nullopt, false);
}

int FillDictionary(const char* DictName, vcl::TStrings* Codes, vcl::TStrings* Captions, bool Join) {
    return FillDictionary(DictName, Codes, Captions, Join, false);
}

vcl::TDateTime DatabaseDate() {
    const auto databaseDate =
        hostProc<qz::GetDatabaseDateProc>(qz::kCommonLibrary, "GetDatabaseDate");
    return databaseDate ? databaseDate() : vcl::Now();
}

QString HostIniFileName() {
    const QFileInfo exe(vcl::Application()->ExeName());
    // Only the last suffix is dropped: "host.v2.exe" leads to "host.v2.ini".
    return exe.path() + u'/' + exe.completeBaseName() + QStringLiteral(".ini");
}

vcl::TDateTime GetAccountDate() {
    int step = 0;
    qz::ReadIniValue(HostIniFileName(), QStringLiteral("SysInfo"),
                     QStringLiteral("AccountDateStep"), step);
    // A TDateTime counts days with the time as fraction, so 15:30 today with a step of -1 becomes
    // yesterday at 0:00.
    return vcl::DateOf(DatabaseDate() + step);
}

vcl::TColor TGlobalMemoryBlock::colourAt(std::size_t offset) const {
    // Little-endian by definition of the block, whatever this machine's order is.
    std::uint32_t value = 0;
    // The bytes 11 22 33 00 (hexadecimal) give 0x00332211.
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(m_bytes[offset + i]) << (8 * i);
    return static_cast<vcl::TColor>(value);
}

QString GlobalMemoryName(int Number) {
    return QStringLiteral("GlobalMemoryVariantOf%1").arg(Number);
}

void OpenGlobalMemory(int Number) {
    auto& block = openBlock();
    // The number is not compared: to switch to another block, call CloseGlobalMemory first.
    if (block)
        return;
    auto opened = std::make_unique<vcl::NamedSharedMemory>();
    opened->open(GlobalMemoryName(Number), TGlobalMemoryBlock::kSize);
    // Stored only after open succeeded, so an exception leaves no half-open block behind and a
    // later call can try again.
    block = std::move(opened);
}

void CloseGlobalMemory() {
    auto& block = openBlock();
    if (!block)
        return;
    // The name goes while the object still exists; a block that was found rather than created
    // keeps its name for its owner.
    if (block->created())
        block->removeName();
    block.reset();
}

std::optional<TGlobalMemoryBlock> GlobalMemory() {
    const auto& block = openBlock();
    if (!block || !block->data())
        return std::nullopt;
    // The view holds a bare pointer into the mapping and must not be used after CloseGlobalMemory.
    return TGlobalMemoryBlock(static_cast<const volatile std::uint8_t*>(block->data()));
}

void SkinForm(QWidget* Form, int Flag) {
    const auto skin = hostProc<qz::SkinDialogFormProc>(qz::kSkinLibrary, "SkinDialogForm");
    if (skin && GlobalMemory())
        skin(Form, Flag);
}

// A code is not a position: the eighth entry has code "11". Look entries up by Key.
const std::array<TKeyValueNode, 16> AssetTypes = {{
    {"1", "股票"},
    {"2", "债券"},
    {"3", "回购"},
    {"4", "基金"},
    {"5", "权证"},
    {"6", "股指期货"},
    {"7", "商品期货"},
    {"11", "理财产品"},
    {"10", "期权"},
    {"14", "商品现货"},
    {"15", "债券预发行"},
    {"8", "外汇期货"},
    {"9", "国债期货"},
    {"12", "股票期权"},
    {"13", "指数期权"},
    {"16", "个股期权"},
}};

} // namespace tovrin
