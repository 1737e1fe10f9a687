/*
 * Keeps the client's session state in one TGlobal: the connection, the datasets and ini texts read
 * through it, and the user's properties and variables. The connection comes from a provider in a
 * shared library, so the library's file name and the server settings must be set before
 * CreateConnection, unless SetConnection supplies a connection directly. Whatever reads from the
 * server goes through GetConnection, which raises while there is none. The two functions at the
 * end wrap the instance in callbacks, which is how the function registry and plug-ins reach this
 * state.
 */
#include "zaru/core/global.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

// The unsigned char parameter matters: tolower is undefined for negative values, which bytes above
// 127 become where char is signed.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Empty means no override. As a function-local static it is built on first use, so it is ready
// even during static initialisation.
std::string& programFolderOverride()
{
    static std::string folder;
    return folder;
}

// Returns a reference to the pointer, so creating and releasing the instance can both assign
// through it.
TGlobal*& globalInstance()
{
    static TGlobal* global = nullptr;
    return global;
}

} // namespace

std::int32_t UserNoVar = 0;
std::string UserNameVar;
// Selects the rows that UpdateUserProperties reads, so it must be set before that call.
std::string szUserCode;
std::string ZTName;
std::string Glob_Transdate;
// Handed out as the install root by GlobalHostContext, which reads it at each call.
std::string sParDir;

// True means only that the library was loaded. Proc is null when the symbol is missing, so callers
// must test it separately.
bool TInstallDll::InstallDLL(const std::string& FileName, const std::string& ProcName, void*& Proc)
{
    Proc = nullptr;
    // RTLD_NOW resolves all symbols at once, so a missing one fails here and not at some later
    // call. RTLD_LOCAL keeps the library's symbols from being used to resolve others.
    handle_ = ::dlopen(SharedLibraryFileFor(FileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* message = ::dlerror();
        error_ = message ? message : FileName;
        return false;
    }
    Proc = ::dlsym(handle_, ProcName.c_str());
    return true;
}

bool TInstallDll::UninstallDLL(void* Handle)
{
    if (Handle)
        ::dlclose(Handle);
    // Forgets the stored handle only if it is the one just closed.
    if (Handle == handle_)
        handle_ = nullptr;
    return true;
}

// "plugins/Conn.DLL" becomes "plugins/libConn.so": the extension is matched without regard to
// case, while the stem keeps its own. Names with another extension come back unchanged.
std::string SharedLibraryFileFor(const std::string& fileName)
{
    const std::filesystem::path path(fileName);
    if (!tarvix::text::sameText(path.extension().string(), ".dll"))
        return fileName;
    return (path.parent_path() / ("lib" + path.stem().string() + ".so")).string();
}

TGlobal* TGlobal::GetInstance()
{
    if (!globalInstance())
        globalInstance() = new TGlobal;
    return globalInstance();
}

void TGlobal::ReleaseInstance()
{
    delete globalInstance();
    // Cleared so that the next GetInstance builds a fresh, empty instance instead of returning a
    // freed one.
    globalInstance() = nullptr;
}

TGlobal::TGlobal() = default;

TGlobal::~TGlobal()
{
    // The connection outlives the context: it is not counted and lives until the process ends.
    provider_.reset();
}

// The override wins, then the folder of the running executable, then "./" if the link cannot be
// read. The result ends with a slash, so callers append file names directly.
std::string TGlobal::ProgramFolder()
{
    if (!programFolderOverride().empty())
        return programFolderOverride();
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : self.parent_path().string() + "/";
}

void TGlobal::SetProgramFolder(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    programFolderOverride() = std::move(folder);
}

void TGlobal::SetDllFileName(const std::string& Name)
{
    const std::string folder = ProgramFolder();
    // With the folder "/opt/app/", "conn.dll" becomes "/opt/app/conn.dll", while a name that
    // already contains the folder, in whatever case, is kept.
    dllFileName_ = lower(Name).find(lower(folder)) != std::string::npos ? Name : folder + Name;
}

// Both pointers are only stored, not owned, and are passed on when a provider is created, so this
// must be called first.
void TGlobal::SetProviderHost(QObject* application, IServicesInterface* services)
{
    application_ = application;
    services_ = services;
}

void TGlobal::CreateProvider()
{
    // The old provider goes first; if loading then fails there is none, and CheckConnection
    // raises.
    provider_.reset();
    // Kept for the rest of the process: the provider's code must stay loaded.
    auto* library = new TInstallDll;
    void* proc = nullptr;
    if (!library->InstallDLL(dllFileName_, "CreateConnProvider", proc))
        throw std::runtime_error("不能加载连接组件：" + dllFileName_ + "（" + library->error() + "）");
    if (!proc)
        throw std::runtime_error("连接组件中没有 CreateConnProvider：" + dllFileName_);
    // Starts as null so that a factory which supplies nothing is caught by the test below.
    IConnProvider* provider = nullptr;
    IServicesInterface* services = services_ ? services_ : TCRMFunctions::GetInstance();
    reinterpret_cast<TCreateConnProviderFunc>(proc)(&provider, application_, services);
    provider_ = InterfacePtr<IConnProvider>::Adopt(provider);
    if (!provider_)
        throw std::runtime_error("连接组件没有提供连接：" + dllFileName_);
}

// Loads the provider anew at each call, replacing the one held before.
std::int32_t TGlobal::GetConnectionType()
{
    CreateProvider();
    return provider_->GetConnectionType();
}

void TGlobal::CreateConnection()
{
    CreateProvider();
    // Stays empty if the provider yields nothing; connection_ is then null and GetConnection
    // raises.
    InterfacePtr<IConnection> connection;
    provider_->CreateConnection(Server.c_str(), Port.c_str(), Catalog.c_str(), UserName.c_str(), Password.c_str(),
                                connection);
    // The connection does not count references; holding its raw pointer keeps nothing alive.
    connection_ = connection.get();
}

// Uses the provider already loaded and does not load one itself, so CreateConnection or
// GetConnectionType must have run before.
void TGlobal::CheckConnection()
{
    if (!provider_)
        throw std::runtime_error("没有加载连接组件");
    provider_->CheckConnection(Server.c_str(), Port.c_str());
}

void TGlobal::SetConnection(IConnection* connection)
{
    connection_ = connection;
}

IConnection* TGlobal::GetConnection() const
{
    if (!connection_)
        throw std::runtime_error("尚未连接到服务器");
    return connection_;
}

// The first call runs the query whatever refresh says; later calls repeat it only on request. The
// dataset stays owned here and is shared, so each call moves the cursor back to the first row for
// everyone holding it.
TClientDataSet* TGlobal::basicDataset(std::unique_ptr<TClientDataSet>& dataset, const char* sql, bool refresh)
{
    if (!dataset)
        dataset = GetConnection()->OpenQuery(sql);
    else if (refresh)
        GetConnection()->RefreshQuery(dataset.get(), sql);
    dataset->first();
    return dataset.get();
}

TClientDataSet* TGlobal::GetGroupDataset(bool Refresh)
{
    return basicDataset(groups_, "SELECT iNo, vGroupID, vGroupName FROM Sys_Group ORDER BY vGroupID", Refresh);
}

TClientDataSet* TGlobal::GetDepartmentDataset(bool Refresh)
{
    return basicDataset(departments_,
                        "Select vCode, vDepartment, vManager, vSuperior from Dic_Department Order by vCode", Refresh);
}

TClientDataSet* TGlobal::GetUserDataset(bool Refresh)
{
    return basicDataset(users_,
                        "Select iUserNo, vUserName, vName, vDepartCode, vDepartment,vGroup,bIsUse from "
                        "Sys_SystemUser Order by iUserNo",
                        Refresh);
}

TClientDataSet* TGlobal::GetMenuDataset(bool Refresh)
{
    return basicDataset(menu_, "SELECT * FROM Sys_MenuManage WHERE bVisible = 1 order by vCode", Refresh);
}

TClientDataSet* TGlobal::GetDictDataset(const QString& Key, const std::string& SQL)
{
    const std::string key = Key.toStdString();
    // The key alone identifies an entry: once it is cached, a different SQL text for the same key
    // is not run.
    if (auto it = dictionaries_.find(key); it != dictionaries_.end()) {
        it->second->first();
        return it->second.get();
    }
    std::unique_ptr<TClientDataSet> dataset;
    try {
        dataset = GetConnection()->OpenQuery(SQL);
    } catch (const std::exception&) {
        return nullptr; // tried again on the next call
    }
    if (!dataset)
        return nullptr;
    dataset->first();
    return dictionaries_.emplace(key, std::move(dataset)).first->second.get();
}

// Refreshes in place, so pointers handed out earlier stay valid. An error here reaches the caller,
// whereas a failed first load returns null.
TClientDataSet* TGlobal::RefreshDictDataset(const QString& Key, const std::string& SQL)
{
    const auto it = dictionaries_.find(Key.toStdString());
    if (it == dictionaries_.end())
        return GetDictDataset(Key, SQL);
    GetConnection()->RefreshQuery(it->second.get(), SQL);
    it->second->first();
    return it->second.get();
}

// Name is an output: "1", "2" and so on. The counter does not go back when a dataset is
// unregistered, so an old name does not lead to a newer dataset.
bool TGlobal::RegisterDataset(TDataSet* DataSet, QString& Name)
{
    const std::string name = std::to_string(++datasetCounter_);
    published_[name] = std::make_unique<tarvix::dataset::DataSource>(DataSet);
    Name = QString::fromStdString(name);
    return true;
}

// An unknown name is ignored and still answers true.
bool TGlobal::UnRegisterDataset(const QString& Name)
{
    published_.erase(Name.toStdString());
    return true;
}

TDataSet* TGlobal::GetDataset(const QString& Name) const
{
    const auto it = published_.find(Name.toStdString());
    return it == published_.end() ? nullptr : it->second->dataSet();
}

void TGlobal::UpdateUserProperties()
{
    std::unique_ptr<TClientDataSet> dataset(GetConnection()->NewClientDataSet(nullptr));
    // The condition holds when vUserCode is a prefix of the user's code: for "010203" it takes
    // rows of "01", "0102" and "010203", but not of "02".
    GetConnection()->RefreshQuery(
        dataset.get(),
        "select * from View_Sys_UserProperties where  charindex(vUserCode, " + tarvix::text::quoted(szUserCode) + " )=1 ");
    for (dataset->first(); !dataset->eof(); dataset->next())
        properties_.add(dataset->fieldByName("vPropertyCode").asString() + "=" +
                        dataset->fieldByName("vPropertyValue").asString());
}

void TGlobal::AddProperty(const std::string& Name, const std::string& Value)
{
    properties_.add(Name + "=" + Value);
}

// The first entry with the name wins, so one added later does not replace it. A missing property
// and an empty one both give an empty string.
std::string TGlobal::GetUserProperties(const std::string& Name) const
{
    for (std::size_t i = 0; i < properties_.count(); ++i)
        if (tarvix::text::sameText(properties_.nameAt(i), Name))
            return properties_.valueFromIndex(i);
    return {};
}

QString TGlobal::GetVariables(const QString& Name) const
{
    return QString::fromStdString(variables_.value(Name.toStdString()));
}

void TGlobal::SetVariables(const QString& Name, const std::string& Value)
{
    variables_.setValue(Name.toStdString(), Value);
}

// The text is fetched once per name and then served from memory. If fetching raises, nothing is
// stored and the next call tries again. The returned object belongs to the cache.
tarvix::text::IniFile* TGlobal::GetMemini(const std::string& Name)
{
    auto it = iniTexts_.find(Name);
    if (it == iniTexts_.end()) {
        std::string text;
        GetConnection()->GetIniText(Name, text);
        auto ini = std::make_unique<tarvix::text::IniFile>();
        ini->setText(text);
        it = iniTexts_.emplace(Name, std::move(ini)).first;
    }
    return it->second.get();
}

// Each callback looks the instance up when it is called and captures nothing, so the context keeps
// working after the instance is released and made anew.
TCRMFunctions::HostContext GlobalHostContext()
{
    TCRMFunctions::HostContext context;
    context.InstallRoot = [] { return sParDir; };
    context.UserName = [] { return TGlobal::GetInstance()->UserName; };
    context.GetUserProperties = [](const QString& Name) {
        return QString::fromStdString(TGlobal::GetInstance()->GetUserProperties(Name.toStdString()));
    };
    context.GetVariables = [](const QString& Name) { return TGlobal::GetInstance()->GetVariables(Name); };
    context.SetVariables = [](const QString& Name, const QString& Value) {
        TGlobal::GetInstance()->SetVariables(Name, Value.toStdString());
    };
    context.RegisterDataset = [](TDataSet* DataSet, QString& Name) {
        return TGlobal::GetInstance()->RegisterDataset(DataSet, Name);
    };
    context.UnRegisterDataset = [](const QString& Name) { return TGlobal::GetInstance()->UnRegisterDataset(Name); };
    context.GetDataset = [](const QString& Name) { return TGlobal::GetInstance()->GetDataset(Name); };
    return context;
}

TGetConnectionFunc GlobalConnectionProc()
{
    return [](const char*) {
        TGlobal* global = TGlobal::GetInstance();
        // Asking HasConnection first gives the caller an empty pointer where GetConnection would
        // raise. The requested name is ignored: there is one connection for all.
        return global->HasConnection() ? InterfacePtr<IConnection>(global->GetConnection()) : InterfacePtr<IConnection>();
    };
}
