/* A library whose thread-local block is 8 bytes, as libjpeg-turbo's is. */
__thread unsigned int drel_tls_a = ~0u;
__thread unsigned int drel_tls_b = 1;

/* The calling thread's block (its lower variable), touched. */
void* drel_tls_block(void) {
    ++drel_tls_a;
    ++drel_tls_b;
    return (void*)(&drel_tls_a < &drel_tls_b ? &drel_tls_a : &drel_tls_b);
}
