/*
 * Produces a SHA-256 list of the generated tree: list walks the tree's files in listFiles order,
 * keeps those isListed allows, and writes one line per file using hashFile. hashFile streams the
 * file through OpenSSL's EVP digest and formats the result as lower-case hex.
 */
#include "game/content/TreeHashes.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace content
{

bool TreeHashes::isListed(const std::string& relative)
{
    // rfind with position 0 is a prefix test, so everything under ".report/" is left out.
    return relative != kFileName && relative != "report.md" && relative.rfind(".report/", 0) != 0;
}

std::string TreeHashes::hashFile(const std::string& path)
{
    // The unique_ptr deleters close the file and free the context on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return {};
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    unsigned char buffer[1 << 16];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        EVP_DigestUpdate(context.get(), buffer, read);
    if (std::ferror(file.get()))
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string TreeHashes::list(const ResourceTree& tree)
{
    std::string text;
    for (const std::string& file : tree.listFiles())
    {
        if (isListed(file))
            text += hashFile(tree.path(file)) + "  " + file + "\n";
    }
    return text;
}

} // namespace content
