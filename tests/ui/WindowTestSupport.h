// SPDX-License-Identifier: MIT
#pragma once

// What the window tests share: one QApplication on the offscreen platform, the remembered path
// kept in a temporary XDG_CONFIG_HOME, and a year database with the clients the tests list.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include <QApplication>
#include <QLabel>
#include <QTableWidget>

#include "support/Env.h"
#include "support/Fixture.h"
#include "support/TempDir.h"
#include "ui/TfmKORVAMain.h"

namespace korva::test {

// The settings' folder must be set before Qt first looks for it, so it is set up with the app.
inline TempDir& ConfigHome()
{
    static TempDir home;
    return home;
}

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        SetEnv("XDG_CONFIG_HOME", ConfigHome().path().string());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

#ifdef _WIN32
// On Windows the product keeps the path in the current user's registry (the test prefix's own).
inline void RememberRegistryValue(DWORD type, const std::wstring& data)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, L"FORMWRIGHT\\DATABASE", L"FW2019", type, data.data(),
                    static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

inline void RememberPath(const std::string& path)
{
    const std::u8string text(path.begin(), path.end());
    RememberRegistryValue(REG_SZ, std::filesystem::path(text).wstring() + L'\0');
}

inline void ForgetRemembered() { RegDeleteTreeW(HKEY_CURRENT_USER, L"FORMWRIGHT"); }

inline bool RememberedSettingsExist()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"FORMWRIGHT", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
#else
inline std::filesystem::path RememberedFolder() { return ConfigHome().path() / "FORMWRIGHT"; }

// Writes the remembered-path file as the product's settings would hold it.
inline void Remember(const std::string& iniValueLine)
{
    std::filesystem::create_directories(RememberedFolder());
    WriteFileBytes((RememberedFolder() / "DATABASE.conf").string(), "[General]\n" + iniValueLine + "\n");
}

inline void RememberPath(const std::string& path) { Remember("FW2019=" + path); }

inline void ForgetRemembered() { std::filesystem::remove_all(RememberedFolder()); }

inline bool RememberedSettingsExist() { return std::filesystem::exists(RememberedFolder()); }
#endif

// The list as shown: one "id|name|count|ticked" text per row.
inline std::vector<std::string> ShownRows(const TfmKORVAMain& window)
{
    std::vector<std::string> rows;
    const QTableWidget* list = window.ListView;
    for (int row = 0; row < list->rowCount(); ++row) {
        rows.push_back((list->item(row, 0)->text() + '|' + list->item(row, 1)->text() + '|' +
                        list->item(row, 2)->text() + '|' + (list->item(row, 0)->checkState() == Qt::Checked ? "x" : ""))
                           .toStdString());
    }
    return rows;
}

inline void Tick(TfmKORVAMain& window, int row, bool on = true)
{
    window.ListView->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Clients for the list: "10" (two qualifying 1095-C forms beside a void, an unmarked and a
// Maryland one, and a name with a Windows-1252 letter), "2" (one form), "3" (no qualifying
// form), "4" (a qualifying form but no CLIENT row for 2019), the bare "T5CM" table and a
// lower-case "t5cm7" table (never a client's), and "20" with a 1095-B form only.
inline void BuildClients(FixtureDb& db)
{
    sample::YearDbWriter& w = db.writer();
    db.addClient("10", {{"Name1", std::string("Acme \xE9 co")}});
    for (const char* id : {"2", "3", "7", "20"})
        db.addClient(id);
    db.addClient("4", {{"TaxYear", "2018"}});
    for (const char* id : {"10", "2", "3", "4"})
        db.addFormTables(Family::C1095, id);
    w.insert("T5CM10", FormRow("BAKER", "{A}"));
    w.insert("T5CM10", FormRow("ADAMS", "{B}"));
    w.insert("T5CM10", FormRow("VOIDED", "{C}", {{"Void", 1}}));
    w.insert("T5CM10", FormRow("UNMARKED", "{D}", {{"Mag", 0}}));
    w.insert("T5CM10", FormRow("MARYLAND", "{E}", {{"State", "MD"}}));
    w.insert("T5CM2", FormRow("CARTER", "{F}"));
    w.insert("T5CM3", FormRow("VOIDED", "{G}", {{"Void", 1}}));
    w.insert("T5CM3", FormRow("UNMARKED", "{H}", {{"Mag", 0}}));
    w.insert("T5CM3", FormRow("MARYLAND", "{I}", {{"State", "MD"}}));
    w.insert("T5CM4", FormRow("DAVIS", "{J}"));
    w.createMasterTable(Family::C1095, "T5CM");
    w.insert("T5CM", FormRow("BARE", "{K}"));
    w.createMasterTable(Family::C1095, "t5cm7");
    w.insert("t5cm7", FormRow("LOWER", "{L}"));
    db.addFormTables(Family::B1095, "20");
    w.insert("T5BM20", FormRow("EVANS", "{M}"));
    db.finish();
}

inline const std::vector<std::string> kClientsOf1095C{"10|ACME \u00e9 CO|2|", "2|CLIENT 2 INC|1|"};
inline const std::vector<std::string> kClientsOf1095B{"20|CLIENT 20 INC|1|"};

} // namespace korva::test
