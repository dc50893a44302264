/*
 * Makes a self-signed EC certificate and key for one IP address by running the openssl command
 * twice through the shell. The first run writes the key and certificate as PEM files, the second
 * converts the certificate to DER, and the PEM text is then kept in memory.
 */
#include "support/SelfSignedCertificate.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test
{

namespace
{

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool SelfSignedCertificate::make(const std::string& folder, const std::string& ipAddress)
{
    // Paths are joined by plain concatenation, so `folder` must end in a separator, as TempDir
    // paths do.
    const std::string key = folder + "server.key";
    const std::string certificate = folder + "server.pem";
    m_derPath = folder + "server.der";
    // An EC key: quick to make, and GnuTLS and OpenSSL both take it.
    const std::string request = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                " -subj /CN=" +
                                ipAddress + " -addext subjectAltName=IP:" + ipAddress + " -keyout '" + key +
                                "' -out '" + certificate + "' >/dev/null 2>&1";
    const std::string convert =
        "openssl x509 -in '" + certificate + "' -outform der -out '" + m_derPath + "' >/dev/null 2>&1";
    if (std::system(request.c_str()) != 0 || std::system(convert.c_str()) != 0)
    {
        m_error = "openssl could not make a certificate in " + folder;
        return false;
    }
    // A file that cannot be read gives an empty string, which makes the result false without
    // setting an error.
    m_certificatePem = readText(certificate);
    m_keyPem = readText(key);
    return !m_certificatePem.empty() && !m_keyPem.empty();
}

} // namespace test
