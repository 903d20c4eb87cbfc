// Stored credentials in the Secret Service of the user's session, through
// libsecret. An item of the schema below holds one password as its secret,
// with the user name among its attributes. The store never unlocks a locked
// collection (that would ask the user) and never starts a bus: without a
// session bus it finds nothing.
#include "Foundation/LogContext.h"
#include "WebAccess/Http/CredentialStore.h"

#include <cstdlib>
#include <libsecret/secret.h>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace
{

// The attribute types here decide how the variable arguments of the search are read, so a change
// to a type must be made in FindCredential too. The user attribute is not searched for; it is read
// from the items found.
const SecretSchema* GetCredentialSchema()
{
    static const SecretSchema schema = {"com.quorvane.Quorv.Credential",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
                                            {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"realm", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Only looks for signs of a bus and connects to nothing: an address in the environment, or else a
// socket named bus in the runtime directory. A true result does not promise that a secret service
// answers.
bool HasSessionBus()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    {
        struct stat status = {};
        // Something other than a socket at that path does not count as a bus.
        return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    }
    return false;
}

class CSecretCredentialStore : public CCredentialStore
{
public:
    std::optional<CCredential> FindCredential(const CProtectionSpace& space) override
    {
        // Checked before the first libsecret call, which could otherwise try to launch a bus.
        if (!HasSessionBus())
            return std::nullopt;
        std::lock_guard<std::mutex> hold(m_mutex);
        GError* error = nullptr;
        // The name and value pairs must end with a null pointer, and the port must be passed as an
        // int to match the schema. The flags leave out unlocking, so no prompt appears.
        GList* items = secret_password_search_sync(
            GetCredentialSchema(), SECRET_SEARCH_LOAD_SECRETS, nullptr, &error, "server",
            space.m_host.c_str(), "port", static_cast<int>(space.m_port), "protocol",
            space.m_protocol.c_str(), "realm", space.m_realm.c_str(), nullptr);
        if (error)
        {
            // The error belongs to this method and is freed after its message is logged; the
            // caller sees a failure as no credential.
            g_theLog.Log(kLogThread, "FindCredential: secret service error %hs\n", error->message);
            g_error_free(error);
            return std::nullopt;
        }
        std::optional<CCredential> result;
        // Stops at the first usable credential. If the first item has an empty password and the
        // second is complete, the second is returned.
        for (GList* item = items; item && !result; item = item->next)
        {
            auto* retrievable = SECRET_RETRIEVABLE(item->data);
            GHashTable* attributes = secret_retrievable_get_attributes(retrievable);
            const char* user =
                attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, "user")) : nullptr;
            // No error is asked for, so a failed retrieval shows only as a null secret and the
            // item is passed over.
            SecretValue* secret = secret_retrievable_retrieve_secret_sync(retrievable, nullptr, nullptr);
            const char* password = secret ? secret_value_get_text(secret) : nullptr;
            if (user && password)
            {
                // Both pointers lead into the attributes and the secret, so the credential is
                // built before either is released below.
                CCredential credential{user, password};
                if (credential.IsUsable())
                    result = std::move(credential);
            }
            if (secret)
                secret_value_unref(secret);
            if (attributes)
                g_hash_table_unref(attributes);
        }
        // Releases every item, including those after the one the loop stopped at.
        g_list_free_full(items, g_object_unref);
        return result;
    }

private:
    std::mutex m_mutex;
};

} // namespace

std::unique_ptr<CCredentialStore> MakeSystemCredentialStore()
{
    return std::make_unique<CSecretCredentialStore>();
}
