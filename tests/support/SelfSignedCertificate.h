#pragma once

#include <string>

namespace test
{

/// A self-signed certificate and its key, made with the `openssl` command
/// for one host name or IP address, written into `folder`.
class SelfSignedCertificate
{
public:
    /// False (with the reason in `error()`) when openssl fails.
    bool make(const std::string& folder, const std::string& ipAddress = "127.0.0.1");

    const std::string& certificatePem() const { return m_certificatePem; }
    const std::string& keyPem() const { return m_keyPem; }
    /// The certificate in DER form: "<folder>server.der".
    const std::string& derPath() const { return m_derPath; }
    const std::string& error() const { return m_error; }

private:
    std::string m_certificatePem;
    std::string m_keyPem;
    std::string m_derPath;
    std::string m_error;
};

} // namespace test
