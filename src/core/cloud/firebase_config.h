// Where the cloud document store and identity service live and the key the program presents to them.
// These are deployment settings, read from the platform settings store; nothing of them is built in.
#pragma once
#include <QString>

namespace orva::firebase {

struct FirebaseSettings {
    QString project_id;          // the cloud project's identifier
    QString api_key;             // the project's web API key, sent as the query parameter "key"
    QString firestore_endpoint;  // origin of the document store, e.g. "https://host" (no trailing path)
    QString identity_endpoint;   // origin of the identity service
};

// Settings group of the platform store: organisation "OrvaSystem", application "Firebase",
// keys project_id, api_key, firestore_endpoint, identity_endpoint.
FirebaseSettings load_firebase_settings();

// The settings in force. Loaded from the settings store on first use; tests (or a deployment tool)
// may put others in force for every thread at once.
FirebaseSettings firebase_settings();
void set_firebase_settings(const FirebaseSettings& settings);
// Drops the settings in force so that the next use reads the settings store again.
void reload_firebase_settings();

QString PROJECT_ID();
QString API_KEY();
// Document base address: the store's origin, "/v1/projects/", the project, "/databases/(default)/documents".
QString FIRESTORE_BASE_URL();
// Identity sign-up address, key included.
QString _AUTH_SIGNUP_URL();

inline constexpr const char* REGISTRATION_COLLECTION = "company_registrations";
inline constexpr const char* CODE_INDEX_COLLECTION = "company_codes";
inline constexpr const char* SALESMAN_COLLECTION = "salesmen";
inline constexpr const char* CUSTOMER_COLLECTION = "customers";
inline constexpr const char* INVOICE_COLLECTION = "shared_invoices";
inline constexpr const char* PRODUCTS_COLLECTION = "products";
inline constexpr const char* CATEGORIES_COLLECTION = "categories";
inline constexpr const char* UNITS_COLLECTION = "units";
inline constexpr const char* PRODUCT_COMPANIES_COLLECTION = "product_companies";
inline constexpr const char* TAX_RATES_COLLECTION = "tax_rates";
inline constexpr const char* SCHEMES_COLLECTION = "schemes";
inline constexpr const char* SALESMAN_ORDERS_COLLECTION = "salesman_orders";

}  // namespace orva::firebase
