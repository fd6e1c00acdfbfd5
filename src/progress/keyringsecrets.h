#pragma once

#include "seams.h"

namespace vextor {

// The desktop's keyring (Secret Service, KWallet, ...) through QtKeychain. Nothing falls
// back to a file: without a keyring every call fails and says why.
class KeyringSecrets : public SecretStore
{
public:
    void read(const QString &name, Read done) override;
    void write(const QString &name, const QString &secret, Done done) override;
    void remove(const QString &name, Done done) override;
};

} // namespace vextor
