// The toasts a page has shown, read from the toast library of the page's own module set.

export async function shownToasts(): Promise<{ type: string | undefined; title: string }[]> {
  const { toast } = await import("sonner");
  return toast.getHistory().map((entry) => ({
    type: "type" in entry ? entry.type : undefined,
    title: "title" in entry ? String(entry.title) : "",
  }));
}
