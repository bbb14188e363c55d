// Build-time settings of the page, handed in by the build (the same value the shell's updater
// settings use).
declare const __VELDRIN_SITE_DOMAIN__: string;

/** The product's web site, named in the update failure text. */
export const kSiteDomain: string = __VELDRIN_SITE_DOMAIN__;
