/* The default-route options of a connection section that already exists. */
#ifndef SL_DEFROUTE_H
#define SL_DEFROUTE_H

#ifdef __cplusplus
extern "C" {
#endif

/* One set and one delete operation on the section, committed on "network": metric "999" deletes
 * "metric" and sets "defaultroute" "0", any other metric deletes "defaultroute" and sets "metric".
 * The section's identifying keys are always written, so no option travels without them. The
 * commit's result; SL_DEFROUTE_NOT_WRITTEN when no list can be made or the host does not take the
 * delete whole (nothing is committed then). UCI lines carry psFunc's name. Not exported. */
#define SL_DEFROUTE_NOT_WRITTEN (-2)
int sl_setSectionMetricFor(const char* psFunc, int nLine, const char* psSection, const char* psMetric);
#define sl_setSectionMetric(section, metric) sl_setSectionMetricFor(__func__, __LINE__, (section), (metric))

#ifdef __cplusplus
}
#endif

#endif
