#pragma once

#include <QDialog>

class TDM_Dados;

// The two login steps (account, then user and contributor), account creation, forgotten
// passwords and log-out of the account. exec() returns Accepted once a user logged in (the data
// module then holds the complete login record); Rejected means the program ends.
class TF_Login : public QDialog {
    Q_OBJECT

public:
    explicit TF_Login(TDM_Dados& Dados, QWidget* Owner = nullptr);
    ~TF_Login() override;

    // The newer-version check, run once before the window is shown. False when the program
    // must end (a newer version in force blocks this one).
    bool VerificarVersao();
};
