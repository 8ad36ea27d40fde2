// Whether the system asks for reduced motion: slides, smooth scrolls and view transitions are then left out.
export const prefersReducedMotion = (): boolean => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
