/* A library whose thread storage, TLM_STORAGE_BYTES bytes, the loader must
   place in its static reserve (the initial-exec model marks the library
   STATIC_TLS): loaded with dlopen, it takes that much of the reserve, or is
   refused when the reserve has less room. */
_Alignas(8) __thread __attribute__((tls_model("initial-exec"))) unsigned char initialExecStorage[TLM_STORAGE_BYTES];

/* Used, so that the storage and the access that asks for it stay. */
unsigned char* initialExecStorageOfThisThread(void)
{
    return initialExecStorage;
}
